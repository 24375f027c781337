// The page's state, for people and for tests: the JSON in #norrik-status. Loaded before
// JSROOT, so that every message JSROOT writes on the console is seen.
export const status = { state: 'loading', files: 0, keys: 0, drawn: [], errors: [] };

export function publish() {
   document.getElementById('norrik-status').textContent = JSON.stringify(status);
   document.body.dataset.state = status.state;
}

export function report(text) {
   status.errors.push(String(text));
   publish();
}

// Errors anywhere in the page count as failures of the page.
window.addEventListener('error', e => report(e.message));
// JSROOT does not throw on a damaged stream; it says so on the console and goes on.
const kReaderFault = /Missmatch|Not found streamer|Fail|Abort|cannot/i;
for (const level of ['log', 'info', 'warn', 'error']) {
   const original = console[level].bind(console);
   console[level] = (...args) => {
      const text = args.map(String).join(' ');
      if (level === 'warn' || level === 'error' || kReaderFault.test(text)) report(`console.${level}: ${text}`);
      original(...args);
   };
}
window.addEventListener('unhandledrejection', e => report(e.reason?.stack ?? e.reason));

