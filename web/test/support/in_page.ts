import type { Page } from 'playwright-core';

/**
 * Evaluates in the page's main world through the debugging protocol: the lockdown removes the
 * page's own evaluator, which the usual evaluate helpers rely on.
 */
export async function inPage<T>(page: Page, fn: string | ((...a: never[]) => unknown)): Promise<T> {
  const cdp = await page.context().newCDPSession(page);
  try {
    const r = await cdp.send('Runtime.evaluate', {
      expression: typeof fn === 'string' ? fn : `(${fn.toString()})()`,
      awaitPromise: true,
      returnByValue: true,
    });
    if (r.exceptionDetails) throw new Error(r.exceptionDetails.exception?.description ?? r.exceptionDetails.text);
    return r.result.value as T;
  } finally {
    await cdp.detach();
  }
}

