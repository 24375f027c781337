// What the JSROOT checks share: every line JSROOT prints is a diagnostic of the file and fails
// the check, so the console is captured; report() prints past the capture.
export function captureConsole() {
   const diagnostics = [];
   const original = console.log;
   for (const level of ['log', 'warn', 'error', 'info', 'debug'])
      console[level] = (...args) => diagnostics.push(`${level}: ${args.join(' ')}`);
   return { diagnostics, report: (...args) => original(...args) };
}

// The first 50 failures are kept.
export function failureList() {
   const failures = [];
   return { failures, fail: msg => { if (failures.length < 50) failures.push(msg); } };
}

// Fails on what JSROOT said, prints the failures or the success line, and exits accordingly.
export function finish({ failures, fail }, { diagnostics, report }, file, success) {
   for (const line of diagnostics) fail(`JSROOT said ${line}`);
   if (failures.length) {
      failures.forEach(f => report(f));
      report(`${failures.length} problem(s) in ${file}`);
      process.exit(1);
   }
   report(success);
}
