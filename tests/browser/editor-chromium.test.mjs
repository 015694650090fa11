// The shared editor checks in Chromium (lib/editor-checks.mjs).
import { runEditorChecks } from './lib/editor-checks.mjs';
import { startChromiumEditor } from './lib/editor-chromium.mjs';

runEditorChecks('chromium', startChromiumEditor);
