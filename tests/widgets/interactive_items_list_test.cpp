#include "ui/screens/interactive_items_list.h"

#include <gtest/gtest.h>

using namespace qb;

namespace {

// Items named by letters; an upper-case letter is a heading, a lower-case one a finding, so that
// "a" and "A" share an id but not a kind.
QList<PanelItem> itemsOf(const char* names)
{
    QList<PanelItem> items;
    for (const char* c = names; *c; ++c) {
        const QString id = QString(QChar::fromLatin1(*c)).toLower();
        if (QChar::fromLatin1(*c).isUpper()) {
            items.append(SectionHeadingItem{id, QStringLiteral("Heading")});
        } else {
            InteractiveFinding f;
            f.id = id;
            f.testName = QStringLiteral("Finding ") + id;
            items.append(FindingItem{f});
        }
    }
    return items;
}

// What the model tells its views while it takes the new items.
QStringList changesReported(InteractiveItemsModel& model, const QList<PanelItem>& items)
{
    QStringList reported;
    QObject context;
    QObject::connect(&model, &QAbstractItemModel::modelReset, &context, [&] { reported.append("reset"); });
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, &context,
                     [&](const QModelIndex&, int first, int last) {
                         reported.append(QStringLiteral("insert %1-%2").arg(first).arg(last));
                     });
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &context,
                     [&](const QModelIndex&, int first, int last) {
                         reported.append(QStringLiteral("remove %1-%2").arg(first).arg(last));
                     });
    QObject::connect(&model, &QAbstractItemModel::rowsMoved, &context,
                     [&](const QModelIndex&, int first, int last, const QModelIndex&, int to) {
                         reported.append(QStringLiteral("move %1-%2>%3").arg(first).arg(last).arg(to));
                     });
    QObject::connect(&model, &QAbstractItemModel::dataChanged, &context,
                     [&](const QModelIndex& from, const QModelIndex& to) {
                         reported.append(QStringLiteral("data %1-%2").arg(from.row()).arg(to.row()));
                     });
    model.setItems(items);
    return reported;
}

} // namespace

// A new item list is reported as the smallest change the views can follow, so that rows in place
// keep their widgets; anything else resets the list.
TEST(InteractiveItemsModel, ReportsEachNewListAsTheChangeItIs)
{
    struct Case
    {
        const char* before;
        const char* after;
        QStringList reported;
    };
    const Case cases[] = {
        {"abc", "abc", {"data 0-2"}},
        {"abc", "abcd", {"insert 3-3", "data 0-3"}},
        {"abc", "xabc", {"insert 0-0", "data 0-3"}},
        {"abcd", "abd", {"remove 2-2", "data 0-2"}},
        {"abcd", "a", {"remove 1-3", "data 0-0"}},
        {"abcd", "bcad", {"move 0-0>3", "data 0-3"}},
        {"abcd", "bcda", {"move 0-0>4", "data 0-3"}},
        {"abcd", "dabc", {"move 3-3>0", "data 0-3"}},
        {"abcd", "acbd", {"move 1-1>3", "data 0-3"}},
        // Items taken out in several places (every item of a shared id): each stretch, from the last.
        {"abca", "bc", {"remove 3-3", "remove 0-0", "data 0-1"}},
        {"abcdefg", "adg", {"remove 4-5", "remove 1-2", "data 0-2"}},
        // Two items at once otherwise, a swap of two apart, or an item of the same id but another kind.
        {"abcd", "db", {"reset"}},
        {"abcd", "dbca", {"reset"}},
        {"abc", "aBc", {"reset"}},
        {"", "ab", {"insert 0-1", "data 0-1"}},
        {"ab", "", {"remove 0-1"}},
        {"", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " -> " + c.after);
        InteractiveItemsModel model;
        model.setItems(itemsOf(c.before));
        const QList<PanelItem> after = itemsOf(c.after);
        const QStringList reported = changesReported(model, after);
        EXPECT_EQ(reported, c.reported);
        ASSERT_EQ(model.rowCount(), after.size());
        for (int row = 0; row < model.rowCount(); ++row) {
            EXPECT_EQ(model.data(model.index(row), InteractiveItemsModel::IdRole).toString(),
                      after[row].id());
            EXPECT_EQ(model.data(model.index(row), InteractiveItemsModel::KindRole).toInt(),
                      static_cast<int>(after[row].kind().index()));
        }
    }
}
