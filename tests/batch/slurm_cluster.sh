#!/bin/sh
# A one-node Slurm cluster on the loopback address for the tests, sourced by a test script:
#   . slurm_cluster.sh; start_cluster DIR; ... ; (stop_cluster runs at exit)
# Authentication is auth/none: nothing leaves the loopback address. The daemons run in the
# foreground, started and stopped by PID; every wait is bounded.

# A free TCP port on the loopback address, above the ports a system normally holds.
free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()'
}

# Runs a command until it succeeds, at most $1 tenths of a second.
within() {
  n=$1; shift
  while [ "$n" -gt 0 ]; do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1; n=$((n - 1))
  done
  return 1
}

start_cluster() {
  CLUSTER=$1
  mkdir -p "$CLUSTER/state" "$CLUSTER/spool"
  node=$(hostname -s)
  cpus=$(nproc)
  ctld_port=$(free_port)
  slurmd_port=$(free_port)
  while [ "$slurmd_port" = "$ctld_port" ]; do slurmd_port=$(free_port); done
  cat >"$CLUSTER/slurm.conf" <<CONF
ClusterName=norrik
SlurmctldHost=$node(127.0.0.1)
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
AuthType=auth/none
CredType=cred/none
SlurmUser=root
SlurmdUser=root
StateSaveLocation=$CLUSTER/state
SlurmdSpoolDir=$CLUSTER/spool
SlurmctldPidFile=$CLUSTER/slurmctld.pid
SlurmdPidFile=$CLUSTER/slurmd.pid
SlurmctldLogFile=$CLUSTER/slurmctld.log
SlurmdLogFile=$CLUSTER/slurmd.log
ProctrackType=proctrack/pgid
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
SchedulerType=sched/builtin
SchedulerParameters=sched_min_interval=0,batch_sched_delay=0,default_queue_depth=1000
AccountingStorageType=accounting_storage/none
JobAcctGatherType=jobacct_gather/none
JobCompType=jobcomp/none
MpiDefault=none
ReturnToService=2
MinJobAge=2
KillWait=2
MessageTimeout=5
NodeName=$node NodeAddr=127.0.0.1 CPUs=$cpus State=UNKNOWN
PartitionName=test Nodes=$node Default=YES MaxTime=INFINITE State=UP
CONF
  export SLURM_CONF="$CLUSTER/slurm.conf"
  slurmctld -D -i -f "$SLURM_CONF" >"$CLUSTER/slurmctld.out" 2>&1 &
  CTLD_PID=$!
  slurmd -D -N "$node" -f "$SLURM_CONF" >"$CLUSTER/slurmd.out" 2>&1 &
  SLURMD_PID=$!
  # The node is ready once the controller sees it idle.
  if ! within 150 sh -c 'sinfo -h -o %T | grep -q idle'; then
    echo "slurm cluster did not come up; its logs:" >&2
    tail -n 20 "$CLUSTER/slurmctld.log" "$CLUSTER/slurmd.log" "$CLUSTER/slurmctld.out" "$CLUSTER/slurmd.out" >&2 2>/dev/null
    return 1
  fi
}

stop_cluster() {
  [ -n "$SLURM_CONF" ] && scancel --full -u root >/dev/null 2>&1
  for pid in $SLURMD_PID $CTLD_PID; do
    kill -TERM "$pid" 2>/dev/null
  done
  for pid in $SLURMD_PID $CTLD_PID; do
    within 50 sh -c "! kill -0 $pid" || kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  SLURMD_PID=; CTLD_PID=
}
