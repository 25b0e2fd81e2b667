#!/usr/bin/env bash
# Self-play through Slurm as a user would run it: a one-node cluster of its
# own (munged, slurmctld and slurmd on this machine, from a scratch
# directory, on free ports), scripts/slurm-selfplay submitting a small
# generation, and the merged file compared with the same shards played by
# scripts/gen-shards without Slurm. Every daemon it starts is stopped on
# the way out, failed or not.
#   tests/slurm_selfplay.sh CALDRIX SOURCE_DIR
# Exit 77 (skipped) only without root, which the daemons need.
set -euo pipefail

engine=$(realpath "$1")
src=$(realpath "$2")
if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: the Slurm and munge daemons run as root; this user is not"
  exit 77
fi
for tool in munged slurmctld slurmd sbatch squeue sinfo scancel python3; do
  command -v "$tool" > /dev/null ||
    { echo "FAIL: $tool is missing (scripts/deps test installs slurm-wlm and munge)"; exit 1; }
done

scratch=$(mktemp -d /tmp/caldrix_slurm.XXXXXX)
chmod 700 "$scratch"
pids=()
teardown() {
  local status=$?
  set +e
  if [ -f "$scratch/slurm.conf" ] && [ ${#pids[@]} -gt 1 ]; then
    # Jobs first, while slurmctld still runs them down.
    SLURM_CONF=$scratch/slurm.conf scancel --quiet --full --user=root 2> /dev/null
    for _ in $(seq 50); do
      [ -z "$(SLURM_CONF=$scratch/slurm.conf squeue -h 2> /dev/null)" ] && break
      sleep 0.2
    done
  fi
  # The daemons, newest first, each waited for (a few seconds, then KILL).
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[$i]}" 2> /dev/null
    for _ in $(seq 50); do kill -0 "${pids[$i]}" 2> /dev/null || break; sleep 0.1; done
    kill -KILL "${pids[$i]}" 2> /dev/null
    wait "${pids[$i]}" 2> /dev/null
  done
  if [ "$status" -ne 0 ]; then
    for log in "$scratch"/*.log "$scratch"/*.out "$scratch"/slurm/logs/*.out; do
      [ -f "$log" ] && { echo "--- $log"; tail -n 20 "$log"; }
    done
  fi
  rm -rf "$scratch"
  exit "$status"
}
trap teardown EXIT
trap 'exit 1' INT TERM

# Waits up to $1 seconds for the command that follows to succeed.
wait_for() {
  local seconds=$1
  shift
  local end=$((SECONDS + seconds))
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.2
  done
}

# munge: a key of its own, its socket in the scratch directory.
mkdir -p "$scratch/munge" "$scratch/state" "$scratch/spool"
head -c 1024 /dev/urandom > "$scratch/munge/key"
chmod 400 "$scratch/munge/key"
socket=$scratch/munge/socket
munged --foreground --force --key-file="$scratch/munge/key" --socket="$socket" \
  --pid-file="$scratch/munge/pid" --seed-file="$scratch/munge/seed" \
  --log-file="$scratch/munged.log" > "$scratch/munged.out" 2>&1 &
pids+=($!)
wait_for 10 test -S "$socket" || { echo "FAIL: munged did not start"; exit 1; }

# Two free ports, and a node named after this host with the CPUs this test
# may use (the jobs inherit slurmd's CPU set).
read -r ctl_port node_port < <(python3 -c '
import socket
s = [socket.socket() for _ in range(2)]
for x in s: x.bind(("127.0.0.1", 0))
print(*(x.getsockname()[1] for x in s))')
host=$(hostname -s 2> /dev/null || uname -n)
cpus=$(nproc)
cat > "$scratch/slurm.conf" << EOF
ClusterName=caldrixtest
SlurmctldHost=$host(127.0.0.1)
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$socket
SlurmctldPort=$ctl_port
SlurmdPort=$node_port
StateSaveLocation=$scratch/state
SlurmdSpoolDir=$scratch/spool
SlurmctldPidFile=$scratch/slurmctld.pid
SlurmdPidFile=$scratch/slurmd.pid
SlurmctldLogFile=$scratch/slurmctld.log
SlurmdLogFile=$scratch/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
SchedulerType=sched/backfill
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
MpiDefault=none
ReturnToService=2
SlurmctldTimeout=30
SlurmdTimeout=30
InactiveLimit=0
KillWait=5
NodeName=$host NodeAddr=127.0.0.1 CPUs=$cpus State=UNKNOWN
PartitionName=test Nodes=$host Default=YES MaxTime=10 State=UP
EOF
export SLURM_CONF=$scratch/slurm.conf
slurmctld -D -c -f "$SLURM_CONF" > "$scratch/slurmctld.out" 2>&1 &
pids+=($!)
slurmd -D -f "$SLURM_CONF" -N "$host" > "$scratch/slurmd.out" 2>&1 &
pids+=($!)
node_idle() { [ "$(sinfo -h -n "$host" -o %T 2> /dev/null)" = idle ]; }
wait_for 30 node_idle || { echo "FAIL: the node did not come up idle"; sinfo; exit 1; }

# A small generation: 5 shards (the last one shorter) from the test games.
args=(games=9 shard=2 seed=31 nodes=300 "openings=$src/tests/tune/games.pgn")
export CALDRIX=$engine
out=$("$src/scripts/slurm-selfplay" "$scratch/slurm" "${args[@]}")
echo "$out"
merge=$(sed -n 's/.*merge: job \([0-9]*\),.*/\1/p' <<< "$out")
[ -n "$merge" ] || { echo "FAIL: no merge job submitted"; exit 1; }
# Done once the merge job has left the queue; a failed shard leaves it
# waiting for good, which fails at once.
merged() {
  local reason
  reason=$(squeue -h -j "$merge" -o %r 2> /dev/null)
  if [ "$reason" = DependencyNeverSatisfied ]; then
    echo "FAIL: a shard task failed, so the merge will never run"
    exit 1
  fi
  [ -z "$reason" ] && [ -s "$scratch/slurm/selfplay.bin" ]
}
wait_for 60 merged || { echo "FAIL: the merged file did not appear within 60 s"; squeue; exit 1; }

"$src/scripts/gen-shards" "$scratch/local" "${args[@]}" jobs=2 > /dev/null
if ! cmp "$scratch/slurm/selfplay.bin" "$scratch/local/selfplay.bin"; then
  echo "FAIL: the Slurm run's merged file differs from the same shards run without Slurm"
  exit 1
fi
[ "$(wc -c < "$scratch/slurm/selfplay.bin")" -gt 1000 ] ||
  { echo "FAIL: the merged file holds almost no positions"; exit 1; }
grep -q "positions from 5 files written" "$scratch/slurm/logs/merge.out" ||
  { echo "FAIL: the merge job did not merge the 5 shards"; exit 1; }
echo "PASS: $(wc -c < "$scratch/slurm/selfplay.bin") bytes, the same through Slurm as without"
