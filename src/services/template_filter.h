#pragma once

#include "services/template_panel_loader.h"

#include <QList>
#include <QString>

#include <vector>

namespace qb {

// Which templates the panel builder shows.
struct TemplateFilter
{
    // The category shown for every template of every group.
    static inline const QString kAll = QStringLiteral("All");

    QString category = kAll;
    bool sortAlphabetically = true;
    bool hideDuplicates = true;
};

// The templates the filter shows, made afresh from the loaded groups, which are never reordered:
// every group in its order (or the one category, nothing when there is none of that name), sorted
// by label ignoring letter case (equal labels keep their order), then only the first of each
// label and output.
QList<ButtonTemplate> filterTemplates(const QList<TemplateGroup>& groups, const TemplateFilter& filter);

// The loaded groups with what filtering needs worked out once: the order of every template by
// lower-cased label and a number per label and output. Made where the templates are loaded (a
// worker thread), it filters thousands of templates on the user-interface thread without sorting
// or hashing a text. Never changed once made, so its pointers stay valid as long as it lives.
class TemplateCatalogue
{
public:
    explicit TemplateCatalogue(QList<TemplateGroup> groups = {});
    TemplateCatalogue(const TemplateCatalogue&) = delete;
    TemplateCatalogue& operator=(const TemplateCatalogue&) = delete;

    const QList<TemplateGroup>& groups() const { return m_groups; }
    // What filterTemplates gives, as pointers into this catalogue.
    std::vector<const ButtonTemplate*> filter(const TemplateFilter& filter) const;

private:
    const QList<TemplateGroup> m_groups;
    // Every template, group after group, and the group of each.
    std::vector<const ButtonTemplate*> m_all;
    std::vector<int> m_groupOf;
    // Where each group's templates start in m_all, and where the last ends.
    std::vector<int> m_groupStart;
    // Positions in m_all by lower-cased label; equal labels keep their order.
    std::vector<int> m_sorted;
    // The number of each template's label and output; equal numbers are duplicates.
    std::vector<int> m_key;
    int m_keyCount = 0;
};

// The group titles sorted by character codes (upper-case letters before lower-case).
QStringList sortedCategories(const QList<TemplateGroup>& groups);

} // namespace qb
