#pragma once

// Saving the whole desk as a workspace look the way the user does: the editor opened for a
// new look, the workspace scope with the given switches, a name, and its confirm.

#include "core/Control.h"

#include <gtest/gtest.h>

// The saved look (the newest of the list); a failed save is reported as a test failure.
inline Look saveDeskLook(Control& c, const QString& name, bool modes = true, bool layout = true, bool split = true)
{
    c.save();
    c.workspaceSave = true;
    c.includeModes = modes;
    c.includeLayout = layout;
    c.includeSplit = split;
    c.draft = name;
    c.finishEdit();
    EXPECT_FALSE(c.pendingLook->has_value()) << c.editorError->toStdString();
    return c.looks->front();
}
