// The boot script the desktop host injects before any page script (after its host-description
// line). It runs once and leaves behind only what the boot sequence defines.
import { boot } from './boot';

boot(globalThis);
