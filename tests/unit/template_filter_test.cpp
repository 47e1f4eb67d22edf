#include "services/template_filter.h"

#include <gtest/gtest.h>

using namespace qb;

namespace {

ButtonTemplate chip(const char* label, const char* output, const char* category, const char* color = nullptr)
{
    return ButtonTemplate(label, output, label, category, 60, 30,
                          color ? std::optional<QString>(color) : std::nullopt);
}

// What a chip shows in a case: its label, with the output after "=" when that is not the label.
QStringList shown(const QList<ButtonTemplate>& templates)
{
    QStringList out;
    for (const ButtonTemplate& t : templates) {
        out.append(t.output() == t.label() ? t.label() : t.label() + "=" + t.output());
    }
    return out;
}

TEST(TemplateFilter, SortAndDuplicateFilter)
{
    // Groups in the order the folder gave them; the loader never sorts them.
    const QList<TemplateGroup> groups = {
        {"knee", {chip("b", "b", "knee"), chip("Lachman", "Lachman", "knee"), chip("a", "a", "knee")}},
        {"Hip",
         {chip("Same", "x", "Hip", "#ff0000"), chip("same", "x", "Hip"), chip("Same", "x", "Hip", "#00ff00"),
          chip("Same", "y", "Hip")}},
        {"Ankle", {chip("B", "B", "Ankle"), chip("a", "a", "Ankle")}},
    };
    struct Case
    {
        const char* name;
        TemplateFilter filter;
        QStringList expected;
    };
    const Case cases[] = {
        {"all, loaded order",
         {TemplateFilter::kAll, false, false},
         {"b", "Lachman", "a", "Same=x", "same=x", "Same=x", "Same=y", "B", "a"}},
        // Equal labels apart from case keep their loaded order.
        {"all, sorted",
         {TemplateFilter::kAll, true, false},
         {"a", "a", "b", "B", "Lachman", "Same=x", "same=x", "Same=x", "Same=y"}},
        // The key is label and output: "same" differs from "Same", and two colours are one button.
        {"all, sorted, unique",
         {TemplateFilter::kAll, true, true},
         {"a", "b", "B", "Lachman", "Same=x", "same=x", "Same=y"}},
        {"one category, loaded order", {"knee", false, true}, {"b", "Lachman", "a"}},
        {"one category, sorted", {"knee", true, true}, {"a", "b", "Lachman"}},
        {"duplicates of one category", {"Hip", false, true}, {"Same=x", "same=x", "Same=y"}},
        {"duplicates shown", {"Hip", false, false}, {"Same=x", "same=x", "Same=x", "Same=y"}},
        {"a category that is gone", {"Shoulder", true, true}, {}},
        {"case of the category counts", {"hip", true, true}, {}},
    };
    // One catalogue answers every filter in turn, as the builder asks it at each redraw.
    const TemplateCatalogue catalogue(groups);
    for (const Case& c : cases) {
        EXPECT_EQ(shown(filterTemplates(groups, c.filter)), c.expected) << c.name;
        QList<ButtonTemplate> fromCatalogue;
        for (const ButtonTemplate* t : catalogue.filter(c.filter)) {
            fromCatalogue.append(*t);
        }
        EXPECT_EQ(shown(fromCatalogue), c.expected) << c.name;
    }
    // The first of the duplicates is the one kept.
    EXPECT_EQ(filterTemplates(groups, {"Hip", false, true}).first().colorHex(), "#ff0000");
    EXPECT_EQ(sortedCategories(groups), (QStringList{"Ankle", "Hip", "knee"}));
}

// The duplicate key is label, "|" and output joined, so a "|" may sit on either side of it.
TEST(TemplateFilter, TheDuplicateKeyIsLabelAndOutputJoined)
{
    const QList<TemplateGroup> groups = {
        {"G", {chip("a|b", "c", "G"), chip("a", "b|c", "G"), chip("a", "bc", "G")}},
    };
    EXPECT_EQ(shown(filterTemplates(groups, {"G", false, true})), (QStringList{"a|b=c", "a=bc"}));
}

TEST(TemplateFilter, ManyTemplates)
{
    QList<TemplateGroup> groups(100);
    for (int g = 0; g < 100; ++g) {
        groups[g].title = QString::number(g);
        for (int b = 0; b < 100; ++b) {
            groups[g].buttons.append(
                ButtonTemplate(QString::number(b % 50), "o", {}, groups[g].title, 60, 30));
        }
    }
    EXPECT_EQ(filterTemplates(groups, {TemplateFilter::kAll, true, true}).size(), 50);
    EXPECT_EQ(filterTemplates(groups, {TemplateFilter::kAll, true, false}).size(), 10000);
}

} // namespace
