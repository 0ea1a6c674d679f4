#!/usr/bin/env bash
# window-screenshot's channel options: the channels and windows it refuses,
# each with a usage error (exit status 2) and the reason, and the most it
# charts.
#   window_screenshot_test.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/tools/make-capture" --kiss --records 12 --experiments 1 "$work/pass.kss" >/dev/null

# arguments | exit status | what standard error says
cases=(
  "--add-channel 90|2|--add-channel must be a whole number from 0 to 89"
  "--add-channel -1|2|--add-channel must be a whole number from 0 to 89"
  "--add-channel x|2|--add-channel must be a whole number from 0 to 89"
  "--select 90|2|--select must be a whole number from 0 to 89"
  "--open nothing|2|--open takes chart-window, xy-plot or alarm-log"
  "--select 70 --add-channel 76 --open xy-plot|0|"
  "--channel 3 --add-channel 4 --add-channel 5 --add-channel 6 --add-channel 7|2|at most 4 channels on the chart"
  "--channel 3 --add-channel 3|2|--add-channel 3: the channel is charted already"
  "--channel 3 --add-channel 5 --add-channel 5|2|--add-channel 5: the channel is charted already"
  "--add-channel 1|2|--add-channel 1: the channel is charted already"
  "--channel 3 --add-channel 4 --add-channel 5 --add-channel 6|0|"
)
failed=0
for row in "${cases[@]}"; do
  IFS='|' read -r arguments want_status want_error <<<"$row"
  rm -f "$work/out.png"
  status=0
  # shellcheck disable=SC2086  # the arguments are words
  "$build/tools/window-screenshot" --kiss $arguments "$work/out.png" "$work/pass.kss" 2>"$work/err" || status=$?
  if [[ $status != "$want_status" ]]; then
    echo "$arguments: exit status $status, not $want_status" >&2
    failed=1
  elif [[ -n $want_error ]] && ! grep -qF -- "$want_error" "$work/err"; then
    echo "$arguments: standard error lacks \"$want_error\":" >&2
    cat "$work/err" >&2
    failed=1
  elif [[ $want_status == 0 ]] && ! file "$work/out.png" | grep -q 'PNG image data'; then
    echo "$arguments: no picture written" >&2
    failed=1
  elif [[ $want_status != 0 && -e $work/out.png ]]; then
    echo "$arguments: a picture was written despite the error" >&2
    failed=1
  fi
done
exit "$failed"
