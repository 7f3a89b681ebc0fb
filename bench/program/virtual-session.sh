# Sourced by the benchmarks of the window program: waits for port 5222 (the program connects
# there), makes a work folder removed at exit (with the throwaway ejabberd in it stopped) and
# starts a virtual display with openbox and a session bus of the run's own. Needs $root and $me
# (the script's name for its messages); sets $work, $pids and DISPLAY, DBUS_SESSION_BUS_ADDRESS.

# The end-to-end tests hold the port for a few minutes at a time; wait for them a while.
for _ in $(seq 1 60); do
  (exec 3<>/dev/tcp/127.0.0.1/5222) 2>/dev/null || break
  sleep 5
done
if (exec 3<>/dev/tcp/127.0.0.1/5222) 2>/dev/null; then
  echo "$me: 127.0.0.1:5222 is taken; the program connects there" >&2
  exit 1
fi

work=$(mktemp -d)
chmod 755 "$work"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  "$root/tools/servers/ejabberd.sh" stop "$work" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

# The display, its window manager and a session bus, all of this run's own.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do
  [ -s "$work/display" ] && break
  sleep 0.05
done
[ -s "$work/display" ] || { echo "$me: Xvfb did not start" >&2; exit 1; }
DISPLAY=:$(head -n 1 "$work/display")
export DISPLAY
openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
bus=$(dbus-daemon --session --fork --print-address=1 --print-pid=1)
DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p <<<"$bus")
export DBUS_SESSION_BUS_ADDRESS
pids+=("$(sed -n 2p <<<"$bus")")
sleep 0.5

export QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$work/run
