/*
 * Date edits turn the typed digits into a date text on exit and show it when the field can be
 * written. DoExit then puts the data set in edit state and assigns that text to the field.
 * UpdateData normalises the same way for a record written while the focus is still here.
 * TKVDBDateEdit holds the slash guard while focused and afterwards hands the focus back to the
 * entry.
 */
#include "controls/kvdbdateedit.h"

#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/rtl/strutils.h"

bool TKVDBDateEditBase::InheritsFrom(const String& name) const
{
    return SameText(name, "TKVDBDateEditBase") || TDBEdit::InheritsFrom(name);
}

void TKVDBDateEditBase::CMExit()
{
    // TDBEdit::CMExit is not called, so no UpdateRecord runs here; the field is written in DoExit.
    FDate = NormalizeDateDigits(Text(), FStyle);
    // A field that cannot be written is left alone, so that the user can still leave it.
    if (CanModifyField())
        SetText(FDate);
    DoExit();
}

void TKVDBDateEditBase::DoExit()
{
    TDBEdit::DoExit();
    if (CanModifyField()) {
        try {
            TDataSet* dataSet = DataSource()->DataSet();
            dataSet->Edit();
            dataSet->FieldByName(DataField())->SetAsString(FDate);
        } catch (...) {
            KeepFocusAfterRefusal();
            throw;
        }
    }
    SetFocusedDisplay(false);
}

void TKVDBDateEditBase::UpdateData()
{
    SetText(NormalizeDateDigits(Text(), FStyle));
    TDBEdit::UpdateData();
}

bool TKVDBDateEdit::InheritsFrom(const String& name) const
{
    return SameText(name, "TKVDBDateEdit") || TKVDBDateEditBase::InheritsFrom(name);
}

void TKVDBDateEdit::CMEnter()
{
    // DontSlashClose is passed as true, so the guard is raised whenever a commander is set.
    SetSlashGuard(true, true);
    TKVDBDateEditBase::CMEnter();
}

void TKVDBDateEdit::DoExit()
{
    TKVDBDateEditBase::DoExit();
    SetSlashGuard(true, false);
    MouseFreeReturn(this, true);
}
