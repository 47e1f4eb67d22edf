#include "services/template_filter.h"

#include <QSet>

#include <algorithm>
#include <utility>

namespace qb {

std::vector<const ButtonTemplate*> filterTemplateRefs(const QList<TemplateGroup>& groups,
                                                      const TemplateFilter& filter)
{
    // Pointers, not copies: thousands of templates are filtered at every redraw.
    std::vector<const ButtonTemplate*> shown;
    for (const TemplateGroup& group : groups) {
        if (filter.category == TemplateFilter::kAll || group.title == filter.category) {
            shown.reserve(shown.size() + static_cast<size_t>(group.buttons.size()));
            for (const ButtonTemplate& t : group.buttons) {
                shown.push_back(&t);
            }
        }
        if (group.title == filter.category && filter.category != TemplateFilter::kAll) {
            break;
        }
    }
    if (filter.sortAlphabetically) {
        // Each label lower-cased once, not once per comparison.
        std::vector<std::pair<QString, const ButtonTemplate*>> keys;
        keys.reserve(shown.size());
        for (const ButtonTemplate* t : shown) {
            keys.emplace_back(t->label().toLower(), t);
        }
        std::stable_sort(keys.begin(), keys.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (size_t i = 0; i < keys.size(); ++i) {
            shown[i] = keys[i].second;
        }
    }
    if (filter.hideDuplicates) {
        // Keeps the first of each key, in order.
        QSet<QString> seen;
        seen.reserve(static_cast<qsizetype>(shown.size()));
        size_t kept = 0;
        for (const ButtonTemplate* t : shown) {
            const QString key = t->label() + QLatin1Char('|') + t->output();
            if (!seen.contains(key)) {
                seen.insert(key);
                shown[kept++] = t;
            }
        }
        shown.resize(kept);
    }
    return shown;
}

QList<ButtonTemplate> filterTemplates(const QList<TemplateGroup>& groups, const TemplateFilter& filter)
{
    QList<ButtonTemplate> shown;
    for (const ButtonTemplate* t : filterTemplateRefs(groups, filter)) {
        shown.append(*t);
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
