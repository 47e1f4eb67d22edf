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
// The same as pointers into groups, valid while groups is neither changed nor freed.
std::vector<const ButtonTemplate*> filterTemplateRefs(const QList<TemplateGroup>& groups,
                                                      const TemplateFilter& filter);

// The group titles sorted by character codes (upper-case letters before lower-case).
QStringList sortedCategories(const QList<TemplateGroup>& groups);

} // namespace qb
