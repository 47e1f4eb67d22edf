#include "services/template_filter.h"

#include <QSet>

#include <algorithm>
#include <utility>
#include <vector>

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
        // Each label lower-cased once, not once per comparison: thousands of templates sort in a
        // few milliseconds.
        std::vector<std::pair<QString, qsizetype>> keys;
        keys.reserve(static_cast<size_t>(shown.size()));
        for (qsizetype i = 0; i < shown.size(); ++i) {
            keys.emplace_back(shown[i].label().toLower(), i);
        }
        std::stable_sort(keys.begin(), keys.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        QList<ButtonTemplate> sorted;
        sorted.reserve(shown.size());
        for (const auto& key : keys) {
            sorted.append(shown[key.second]);
        }
        shown = std::move(sorted);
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
