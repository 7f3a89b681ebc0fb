// The type library: every interface, enumeration, record and ID that crosses deliverables.
#pragma once

#include "kapi/Kapi.h"
#include "tlb/Component.h"
#include "tlb/XML.h"
#if __has_include("tlb/Jabber.h")
#include "tlb/Jabber.h"
#endif
#if __has_include("tlb/Events.h")
#include "tlb/Events.h"
#endif
#if __has_include("tlb/Images.h")
#include "tlb/Images.h"
#endif
#if __has_include("tlb/KAPI.h")
#include "tlb/KAPI.h"
#endif
