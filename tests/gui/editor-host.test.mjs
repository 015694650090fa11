// The shared editor checks in the real host: the test host's WebKitGTK,
// its embedded editor and its dialogs, under Xvfb (../browser/lib/editor-checks.mjs).
import { runEditorChecks } from '../browser/lib/editor-checks.mjs';
import { startHostEditor } from './lib/editor-host.mjs';

runEditorChecks('host', startHostEditor);
