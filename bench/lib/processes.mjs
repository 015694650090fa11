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
