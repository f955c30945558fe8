#pragma once
// The program's forms put together as the program does, over the shell fixture; at
// the end the page viewers left open are closed and the forms' hooks cleared.

#include <vector>

#include "efile/efilerejects.h"
#include "maintenance/transactions.h"
#include "printing/formpages.h"
#include "printing/formprinter.h"
#include "printing/viewpcl.h"
#include "program/programforms.h"
#include "tests/support/shellfixture.h"

class ProgramFixture : public ShellFixture {
protected:
    void TearDown() override
    {
        for (TFViewPCL* viewer : Viewers())
            viewer->Free();
        FormPageHooks = TFormPageHooks();
        TransactionListing = nullptr;
        EFileRejectsListing = nullptr;
        SetFormImagePainter(nullptr);
        ShellFixture::TearDown();
    }

    // The page viewers open now.
    static std::vector<TFViewPCL*> Viewers()
    {
        std::vector<TFViewPCL*> viewers;
        for (int i = 0; i < Screen()->FormCount(); ++i)
            if (auto* viewer = dynamic_cast<TFViewPCL*>(Screen()->Forms(i)))
                viewers.push_back(viewer);
        return viewers;
    }
};
