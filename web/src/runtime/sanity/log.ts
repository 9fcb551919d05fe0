// How the lockdown reports: every blocked use is warned on the console with the stack, so that a
// refused call can be traced to its caller, then (for most uses) refused with BLOCKED.
export const BLOCKED = 'not allowed';

export function currentStack(): string {
  return new Error('stack').stack?.split('\n').slice(2).join('\n') ?? '';
}

export function warnBlocked(operation: string, target: string): void {
  console.warn(`[SECURITY] Blocked ${operation} on ${target}\n${currentStack()}`);
}

export function errorMessage(e: unknown): string {
  return e instanceof Error ? e.message : String(e);
}
