#!/bin/sh
# The run of `make run`: VITA1.EXE in the diskette directory without a terminal, its screen log
# in VITA1.LOG there (replaced by each run; the printer file keeps every run's reports), then
# the run summary from the end of the log and where the reports, the log and the run record
# are. A run that fails shows the end of its log and ends with its status.
# Usage: run-vita1.sh DISKETTE_DIR
set -u
disk="$1"
log="$disk/VITA1.LOG"
status=0
(cd "$disk" && exec ./VITA1.EXE) </dev/null >"$log" || status=$?
if [ "$status" -ne 0 ]; then
    echo "VITA1.EXE ended with status $status; the end of its screen log, $log:" >&2
    tail -n 12 "$log" >&2
    exit "$status"
fi
echo
if grep -q 'VIVORA PROGRAM 1983' "$log"; then
    sed -n '/VIVORA PROGRAM 1983/,$p' "$log"
else
    tail -n 12 "$log"
fi
if [ -n "${VIVORA_PRINTER:-}" ]; then
    echo "reports:    where VIVORA_PRINTER sends them: $VIVORA_PRINTER"
else
    echo "reports:    $disk/LPT1.PRN (every run's; less -S $disk/LPT1.PRN shows them)"
fi
echo "screen log: $log (this run's)"
case "${VIVORA_RUNLOG:-}" in
    "") echo "run record: $disk/RUNLOG.CSV (a row per answer record, every run's)" ;;
    off) ;;
    *) echo "run record: where VIVORA_RUNLOG names: $VIVORA_RUNLOG" ;;
esac
