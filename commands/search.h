#pragma once
// Finding records by name or number: menu 3 to view them, 4 and 5 to
// delete or change what was found.

#include "commands/session.h"

namespace qingwu {

// Modes of the search dialog: what is asked after each listed record.
enum class SearchMode { kView, kDelete, kModify };

// Finds records by name or by number as often as the user asks, all on the
// same list. Declining to search again keeps the list; the return choice 0 at
// the method question leaves it alone.
DialogEnd search(Session& session, SearchMode mode);

// List every record whose name, or number, equals a typed key, numbered from
// 0, and in the delete or modify mode ask about each one. Guided, a record
// matches whose name, or number in decimal, holds the key, and is numbered
// by its row in the roster; when none does, the search says what it looked
// for: 没有姓名含「张」的学生.
void searchByName(Session& session, SearchMode mode);
void searchByNumber(Session& session, SearchMode mode);

// Teacher menus 4 and 5: the search in its delete or modify mode; the list is
// kept whichever way the search was left.
DialogEnd deleteStudent(Session& session);
DialogEnd modifyStudent(Session& session);

}  // namespace qingwu
