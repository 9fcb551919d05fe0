// The interface texts of the page, looked up in the core's message catalogue so that the page and
// the command line show the very same words.
import type { Core } from '../core/loader';

export type Params = Record<string, string | number>;
export type Translate = (key: string, params?: Params) => string;

export interface Texts {
  readonly locale: string;
  readonly t: Translate;
}

/** The catalogue's language chosen from what the browser asks for. */
export function coreTexts(core: Core, candidates: readonly string[]): Texts {
  const { locale } = core.callJson<{ locale: string }>('i18n.choose', { candidates: candidates.filter(Boolean) });
  const t: Translate = (key, params) => core.callJson<{ text: string }>('i18n.t', { locale, key, params }).text;
  return Object.freeze({ locale, t });
}

export function browserLanguages(nav: Navigator): string[] {
  return [...(nav.languages ?? []), nav.language].filter(Boolean);
}
