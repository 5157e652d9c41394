#!/bin/sh
# Stands in for the backup engine "quorvane" in tests. Into $QV_STUB_ENGINE_DIR it writes
#   argv  every argument, one a line (the task file first)
#   cwd   the folder it was started in
#   task  a copy of the task file (the first argument), when that file exists
# then it writes $QV_STUB_ENGINE_SAY to stdout and stderr (when set) and exits with
# $QV_STUB_ENGINE_EXIT (default 0), or kills itself with $QV_STUB_ENGINE_SIGNAL (e.g. KILL).
dir="${QV_STUB_ENGINE_DIR:?QV_STUB_ENGINE_DIR is not set}"
mkdir -p "$dir"
: > "$dir/argv"
for arg in "$@"; do
    printf '%s\n' "$arg" >> "$dir/argv"
done
pwd -P > "$dir/cwd"
if [ $# -gt 0 ] && [ -f "$1" ]; then
    cp "$1" "$dir/task"
fi
if [ -n "${QV_STUB_ENGINE_SAY:-}" ]; then
    printf '%s\n' "$QV_STUB_ENGINE_SAY"
    printf '%s\n' "$QV_STUB_ENGINE_SAY" >&2
fi
if [ -n "${QV_STUB_ENGINE_SIGNAL:-}" ]; then
    kill -s "$QV_STUB_ENGINE_SIGNAL" $$
fi
exit "${QV_STUB_ENGINE_EXIT:-0}"
