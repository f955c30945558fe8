#pragma once
// A data-aware date edit: the digits typed become "mm-dd-yyyy", written into the field
// once the exit handler has run.

#include "controls/dbedit.h"
#include "controls/kvcommander.h"
#include "controls/kvdateedit.h"

// What the data-aware date edits share: on exit the typed digits become the date text,
// the exit handler runs, and then the date is assigned to the field as text, putting
// the data set into edit state even when nothing changed.
class TKVDBDateEditBase : public TDBEdit, public TKVCommanded {
public:
    String ClassName() const override { return "TKVDBDateEditBase"; }
    bool InheritsFrom(const String& name) const override;

    void CMExit() override;

protected:
    TKVDBDateEditBase(TComponent* AOwner, TDateDigitsStyle Style) : TDBEdit(AOwner), FStyle(Style) { }
    // The exit handler, then the field's write; a date the field refuses keeps the
    // focus here and ends the exit.
    void DoExit() override;
    // The record written with the focus still here (a button's key, the close box)
    // reads the digits as leaving the edit does.
    void UpdateData() override;

private:
    TDateDigitsStyle FStyle;
    // The date made of the digits as the edit was left.
    String FDate;
};

// A '/' typed into it separates the parts of the date, as in "12/31/1970"; it does not
// close the form, which would keep only the digits before it.
class TKVDBDateEdit : public TKVDBDateEditBase {
public:
    explicit TKVDBDateEdit(TComponent* AOwner) : TKVDBDateEditBase(AOwner, ddHyphenCentury) { }

    String ClassName() const override { return "TKVDBDateEdit"; }
    bool InheritsFrom(const String& name) const override;

    void CMEnter() override;

protected:
    void DoExit() override;
};
