#pragma once
// A list host that answers nothing, for tests that only watch the list itself.

#include "list/view/ListHost.h"

class QuietListHost : public ListHost {
public:
    void listResponse(int, int, double, double) override {}
    void setCurrentFolderIdx(int) override {}
    void setNoteDataChanged(bool) override {}
    int noFolderNoteCount() const override { return 0; }
};
