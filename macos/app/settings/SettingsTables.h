// The settings pages' list tables: a plain list without header, background or spacing whose rows come
// from an interface, and the row views taken from the table's pool or freshly loaded.
#pragma once

#include <memory>
#include <string>

#include "macos/platform/Nib.h"
#include "macos/platform/TableView.h"

inline void SetUpListTable(mk::TableView& table, mk::TableViewDataSource* source,
                           mk::TableViewDelegate* delegate, const std::string& rowInterface)
{
    table.setBackgroundColor(mk::Color::clear());
    table.setDelegate(delegate);
    table.setDataSource(source);
    table.setHasHeaderView(false);
    table.setIntercellSpacing(mk::Size{0, 0});
    table.registerNib(rowInterface, rowInterface);
}

// A reusable row of the interface's class, else one loaded without owner; no focus ring, and the
// interface's name as its identifier. Null when the interface does not load.
template <class Cell>
std::shared_ptr<Cell> DequeueRow(mk::TableView& table, const std::string& rowInterface, mk::NibObject* owner)
{
    auto cell = std::dynamic_pointer_cast<Cell>(table.makeViewWithIdentifier(rowInterface, owner));
    if (!cell) cell = mk::Nib::loadFirst<Cell>(rowInterface, nullptr);
    if (!cell) return nullptr;
    cell->setFocusRingType(1);
    cell->setIdentifier(rowInterface);
    return cell;
}
