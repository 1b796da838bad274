#pragma once
// The dialog runner until the dialog templates exist: a dialog is answered from the headless
// back end's dialog script (platform/headless/headless_dialogs.h). On OK the fields the script
// names are committed into the values the dialog edits, as the dialog would commit them; a field
// that the dialog does not have, or a value that is not a number, cancels the dialog and is
// written to kirvex.log, so a wrong script never changes a setting.

#include "platform/host.h"

namespace kx {

// The dialogs the script can fill: work pitch ("pitch") and control point ("x", "y", "z"); every
// other dialog answers with its result alone.
int RunScriptedDialog(int dialogId, platform::WindowId owner);

}  // namespace kx
