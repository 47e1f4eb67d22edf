/*
 * Turns the loaded template groups into integer tables built once, so that filtering walks numbers
 * rather than comparing texts. The tables are a flat pointer list in group order, the group of
 * each entry, each group's starting position, an order by lower-cased label, and a number per
 * label-and-output pair. filter picks a group by title, takes positions in list or label order,
 * and drops repeated numbers. filterTemplates builds a throwaway catalogue and copies out what it
 * shows, while sortedCategories only sorts titles.
 */
#include "services/template_filter.h"

#include <QHash>

#include <algorithm>
#include <utility>

namespace qb {

TemplateCatalogue::TemplateCatalogue(QList<TemplateGroup> groups) : m_groups(std::move(groups))
{
    qsizetype total = 0;
    for (const TemplateGroup& group : m_groups) {
        total += group.buttons.size();
    }
    const auto count = static_cast<size_t>(total);
    m_all.reserve(count);
    m_groupOf.reserve(count);
    m_groupStart.reserve(static_cast<size_t>(m_groups.size()) + 1);
    for (qsizetype g = 0; g < m_groups.size(); ++g) {
        m_groupStart.push_back(static_cast<int>(m_all.size()));
        for (const ButtonTemplate& t : m_groups[g].buttons) {
            m_all.push_back(&t);
            m_groupOf.push_back(static_cast<int>(g));
        }
    }
    // m_groupStart ends with one entry past the last group: groups of 2 and 3 templates give {0,
    // 2, 5}, so group g spans start[g] up to start[g+1].
    m_groupStart.push_back(static_cast<int>(m_all.size()));

    // Each label lower-cased once, not once per comparison.
    std::vector<std::pair<QString, int>> keys;
    keys.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        keys.emplace_back(m_all[i]->label().toLower(), static_cast<int>(i));
    }
    // Stable sorting keeps list order among labels equal after lower-casing, so "Save" listed
    // before "save" stays first.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    m_sorted.reserve(count);
    for (const auto& key : keys) {
        m_sorted.push_back(key.second);
    }

    // The key joins label and output with "|", so "a|b" with "c" and "a" with "b|c" are one key.
    QHash<QString, int> numberOf;
    numberOf.reserve(total);
    m_key.reserve(count);
    for (const ButtonTemplate* t : m_all) {
        const QString key = t->label() + QLatin1Char('|') + t->output();
        auto it = numberOf.constFind(key);
        if (it == numberOf.constEnd()) {
            // Numbers go out in first-seen list order, from 0 to m_keyCount - 1, so filter can use
            // them directly as indices into its seen vector.
            it = numberOf.insert(key, m_keyCount++);
        }
        m_key.push_back(*it);
    }
}

namespace {

// The positions in the catalogue's list of one group's templates (all of them for group -1), in
// the list's order or by label.
std::vector<int> positionsOf(int group, bool byLabel, const std::vector<int>& sorted,
                             const std::vector<int>& groupOf, const std::vector<int>& groupStart, int count)
{
    std::vector<int> positions;
    if (byLabel) {
        positions.reserve(sorted.size());
        for (const int at : sorted) {
            // The label order covers all templates, so choosing one group still walks every entry
            // and keeps only that group's positions.
            if (group < 0 || groupOf[static_cast<size_t>(at)] == group) {
                positions.push_back(at);
            }
        }
        return positions;
    }
    const int from = group < 0 ? 0 : groupStart[static_cast<size_t>(group)];
    // In list order, group 1 of {0, 2, 5} gives positions 2, 3 and 4.
    const int to = group < 0 ? count : groupStart[static_cast<size_t>(group) + 1];
    positions.reserve(static_cast<size_t>(to - from));
    for (int at = from; at < to; ++at) {
        positions.push_back(at);
    }
    return positions;
}

} // namespace

std::vector<const ButtonTemplate*> TemplateCatalogue::filter(const TemplateFilter& filter) const
{
    int group = -1;
    if (filter.category != TemplateFilter::kAll) {
        for (qsizetype g = 0; g < m_groups.size() && group < 0; ++g) {
            // The first group with a matching title wins; a later group with the same title is
            // never shown on its own.
            if (m_groups[g].title == filter.category) {
                group = static_cast<int>(g);
            }
        }
        if (group < 0) {
            // An unknown category shows nothing, not every template.
            return {};
        }
    }
    const std::vector<int> positions = positionsOf(group, filter.sortAlphabetically, m_sorted, m_groupOf,
                                                   m_groupStart, static_cast<int>(m_all.size()));
    std::vector<const ButtonTemplate*> shown;
    shown.reserve(positions.size());
    // Keeps the first of each key, in order.
    std::vector<char> seen(filter.hideDuplicates ? static_cast<size_t>(m_keyCount) : 0, 0);
    for (const int at : positions) {
        if (filter.hideDuplicates) {
            char& was = seen[static_cast<size_t>(m_key[static_cast<size_t>(at)])];
            if (was) {
                continue;
            }
            // The kept template is the first in the order being shown: a template found in both
            // group 0 and group 2 is shown from group 0 under "All".
            was = 1;
        }
        shown.push_back(m_all[static_cast<size_t>(at)]);
    }
    return shown;
}

QList<ButtonTemplate> filterTemplates(const QList<TemplateGroup>& groups, const TemplateFilter& filter)
{
    const TemplateCatalogue catalogue(groups);
    QList<ButtonTemplate> shown;
    for (const ButtonTemplate* t : catalogue.filter(filter)) {
        // The catalogue's pointers die with it at return, so the templates are copied out; each
        // call also sorts and hashes everything again.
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
    // Plain QString comparison orders by UTF-16 code units, case-sensitively.
    std::sort(titles.begin(), titles.end());
    return titles;
}

} // namespace qb
