# A build-speed choice that does not change what is built: a faster linker when one is installed.

# lld (else mold) links a test binary with debug info in about a third of the GNU linker's CPU
# time; lld took a little less CPU than mold. Only used when installed, so a machine without
# either still builds. The old-style RPATH tag (the GNU linker's default here) is kept, so
# libraries are found exactly as before.
option(KESTRUM_FAST_LINKER "Link with lld or mold when one is installed" ON)
if(KESTRUM_FAST_LINKER)
  include(CheckLinkerFlag)
  foreach(linker lld mold)
    check_linker_flag(CXX "-fuse-ld=${linker}" KESTRUM_LINKER_${linker})
    if(KESTRUM_LINKER_${linker})
      add_link_options(-fuse-ld=${linker} LINKER:--disable-new-dtags)
      break()
    endif()
  endforeach()
endif()
