#include "services/template_filter.h"

#include <QSet>

#include <algorithm>

namespace qb {

QList<ButtonTemplate> filterTemplates(const QList<TemplateGroup>& groups, const TemplateFilter& filter)
{
    QList<ButtonTemplate> shown;
    for (const TemplateGroup& group : groups) {
        if (filter.category == TemplateFilter::kAll || group.title == filter.category) {
            shown += group.buttons;
        }
        if (group.title == filter.category && filter.category != TemplateFilter::kAll) {
            break;
        }
    }
    if (filter.sortAlphabetically) {
        std::stable_sort(shown.begin(), shown.end(), [](const ButtonTemplate& a, const ButtonTemplate& b) {
            return a.label().toLower() < b.label().toLower();
        });
    }
    if (filter.hideDuplicates) {
        QSet<QString> seen;
        QList<ButtonTemplate> unique;
        for (const ButtonTemplate& t : shown) {
            const QString key = t.label() + QLatin1Char('|') + t.output();
            if (!seen.contains(key)) {
                seen.insert(key);
                unique.append(t);
            }
        }
        shown = std::move(unique);
    }
    return shown;
}

QStringList sortedCategories(const QList<TemplateGroup>& groups)
{
    QStringList titles;
    for (const TemplateGroup& group : groups) {
        titles.append(group.title);
    }
    std::sort(titles.begin(), titles.end());
    return titles;
}

} // namespace qb
