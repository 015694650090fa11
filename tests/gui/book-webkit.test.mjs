// The shared book checks in WebKitGTK, the engine of the app's own preview,
// with real input through the X server (../browser/lib/book-checks.mjs). The
// book with links, contents and text is made from the fixture PDF by the
// real host, dropped in and saved through its dialog. Runs under Xvfb.
import { runBookChecks } from '../browser/lib/book-checks.mjs';
import { startWebKit } from './lib/book-webkit.mjs';
import { bookFromPdfsInHost } from './lib/host-book.mjs';

runBookChecks('webkit', startWebKit, { pdfBook: bookFromPdfsInHost });
