/*
 * Finds a dialog by its number, searching the family tables in turn; the first match wins, and an
 * unknown number gives null.
 */
#include "resources/dialog_resources.h"

namespace kx::resources {

const DialogResource* FindDialogResource(int id) {
    for (const auto family : {DefinitionDialogResources(), EditDialogResources(), RunDialogResources(), DisplayDialogResources(),
                              InfoDialogResources()})
        for (const DialogResource& d : family)
            if (d.dialog.id == id) return &d;
    return nullptr;
}

}  // namespace kx::resources
