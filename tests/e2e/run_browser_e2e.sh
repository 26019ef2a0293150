#!/bin/sh
# Runs the browser end-to-end test. As root it first builds two network namespaces joined by a
# veth pair, so that the program counts real traffic; elsewhere it runs on the host's loopback.
# Usage: run_browser_e2e.sh PROGRAM [SCRIPT]   (SCRIPT: a file beside this one, by default
# browser_dashboard.mjs)
set -u
program="$1"
here=$(dirname "$0")
script="$here/${2:-browser_dashboard.mjs}"
if [ ! -x /usr/bin/chromium ] || ! command -v node >/dev/null; then
  echo "SKIP: needs /usr/bin/chromium and node"; exit 77
fi
if [ "$(id -u)" != 0 ] || ! command -v ip >/dev/null; then
  exec node "$script" "$program"
fi
a="sbe2eA$$"; b="sbe2eB$$"; subnet="10.213.$(( $$ % 200 + 20 ))"
cleanup() { ip netns del "$a" 2>/dev/null; ip netns del "$b" 2>/dev/null; }
trap cleanup EXIT INT TERM
ip netns add "$a" && ip netns add "$b" &&
  ip link add "ve$$a" type veth peer name "ve$$b" &&
  ip link set "ve$$a" netns "$a" && ip link set "ve$$b" netns "$b" &&
  ip -n "$a" link set lo up && ip -n "$b" link set lo up &&
  ip -n "$a" addr add "$subnet.1/24" dev "ve$$a" && ip -n "$b" addr add "$subnet.2/24" dev "ve$$b" &&
  ip -n "$a" link set "ve$$a" up && ip -n "$b" link set "ve$$b" up || exit 1
ip netns exec "$a" node "$script" "$program" "$subnet.2" "ve$$a"
