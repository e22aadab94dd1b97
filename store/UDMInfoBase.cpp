#include "store/UDMInfoBase.h"

TDMInfoBase::TDMInfoBase(const ConnectionManager& connections, const char* masterName)
    : Schema(connections), dtMaster(Schema, masterName) {}

void TDMInfoBase::NewRecord() {
    if (dtMaster.State() == DataTableState::Edit || dtMaster.State() == DataTableState::Insert)
        dtMaster.Post();
    dtMaster.Append();
}

void TDMInfoBase::SaveRecord() {
    if (dtMaster.State() == DataTableState::Edit || dtMaster.State() == DataTableState::Insert)
        dtMaster.Post();
    dtMaster.ApplyUpdates();
}

void TDMInfoBase::CancelRecord() {
    if (dtMaster.State() == DataTableState::Edit || dtMaster.State() == DataTableState::Insert)
        dtMaster.Cancel();
}

void TDMInfoBase::DeleteRecord() {
    if (dtMaster.State() == DataTableState::Insert) {
        dtMaster.Cancel();
        return;
    }
    if (dtMaster.State() == DataTableState::Edit) dtMaster.Cancel();
    dtMaster.Delete();
}
