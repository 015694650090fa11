// Process facts read from /proc, for the benchmarks' memory figures.
import { readdirSync, readFileSync } from 'node:fs';

/** Every process below `pid`. */
export function descendants(pid) {
  const children = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(Number(entry));
    } catch { /* gone meanwhile */ }
  }
  const found = [];
  const walk = (id) => { for (const child of children.get(id) ?? []) { found.push(child); walk(child); } };
  walk(pid);
  return found;
}

/** The process's name and resident memory in bytes (0 once it has gone). */
export function residentMemory(pid) {
  try {
    const status = readFileSync(`/proc/${pid}/status`, 'utf8');
    return { name: status.match(/^Name:\s+(.*)$/m)[1], bytes: Number(status.match(/^VmRSS:\s+(\d+) kB/m)?.[1] ?? 0) * 1024 };
  } catch {
    return { name: '', bytes: 0 };
  }
}

// /proc counts CPU time in clock ticks of 1/100 s on Linux.
const TICKS_PER_SECOND = 100;

function statFields(pid) {
  const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
  // Fields after the command name, which may hold spaces: state is field 3.
  return stat.slice(stat.lastIndexOf(')') + 2).split(' ');
}

/** CPU seconds the process has used so far, all its threads (0 once it has gone). */
export function cpuSeconds(pid) {
  try {
    const fields = statFields(pid);
    return (Number(fields[11]) + Number(fields[12])) / TICKS_PER_SECOND;
  } catch {
    return 0;
  }
}

/** CPU seconds used by the children this process has waited for (such as execFileSync's). */
export function childrenCpuSeconds() {
  const fields = statFields('self');
  return (Number(fields[13]) + Number(fields[14])) / TICKS_PER_SECOND;
}

/**
 * Samples the resident memory of `hostPid` and every process below it (the
 * WebKit processes) every 50 ms. stop() gives the peak of their sum, the
 * share of each process name at that moment, and each name's own peak.
 */
export function memorySampler(hostPid) {
  let family = [hostPid, ...descendants(hostPid)];
  let peak = 0;
  let peakParts = {};
  const partPeaks = {};
  const timer = setInterval(() => {
    let sum = 0;
    const parts = {};
    for (const pid of family) {
      const { name, bytes } = residentMemory(pid);
      sum += bytes;
      parts[name] = (parts[name] ?? 0) + bytes;
    }
    for (const [name, bytes] of Object.entries(parts)) partPeaks[name] = Math.max(partPeaks[name] ?? 0, bytes);
    if (sum > peak) { peak = sum; peakParts = parts; }
  }, 50);
  const refresh = setInterval(() => { family = [hostPid, ...descendants(hostPid)]; }, 1000);
  return {
    stop() { clearInterval(timer); clearInterval(refresh); return { peak, peakParts, partPeaks }; },
  };
}

/**
 * How long a thread has run and waited to run so far, in milliseconds (the
 * main thread when `tid` is not given): a thread that waits long but runs
 * little is held up by the machine, not by its own work.
 */
export function threadSchedule(pid, tid = pid) {
  try {
    const [run, wait] = readFileSync(`/proc/${pid}/task/${tid}/schedstat`, 'utf8').split(' ').map(Number);
    return { run: run / 1e6, wait: wait / 1e6 };
  } catch {
    return { run: 0, wait: 0 };
  }
}
