/*
 * Supplies the simplified Chinese texts, built like the other catalogues: ownText switches over
 * cases that QB_TEXT generates from the shared table and the Chinese one, and each message method
 * joins literals with its arguments. AppLocalizationsZhHant derives from this class and falls back
 * to this ownText for every key its own table lacks. It also inherits quickActionSlotTitle,
 * updateUpToDate and versionLabel unchanged, so editing those here changes traditional Chinese
 * too.
 */
#include "l10n/generated/app_localizations_zh.h"

#include "utils/site_links.h"

namespace qb {

// Chinese has no singular form: the counted messages read the same for every count, 1 included.

QString AppLocalizationsZh::ownText(Key key) const
{
    // The shared table comes first and the Chinese one second. A key in both would give two case
    // labels for one value and fail to compile.
    switch (key) {
#define QB_TEXT(name, text)                                                                                  \
    case Key::name:                                                                                          \
        return QStringLiteral(text);
#include "l10n/generated/app_localizations_common.inc"
#include "l10n/generated/app_localizations_zh.inc"
#undef QB_TEXT
    }
    // This is the end of the lookup for both this class and the traditional subclass: a key in no
    // table here returns an empty QString.
    return {};
}

QString AppLocalizationsZh::multiselectBannerText(int count) const
{
    // Unlike Japanese, the count sits inside the sentence after a leading literal.
    return QStringLiteral("已选择 ") + digits(count) +
           QStringLiteral(" 个按钮 — 无法编辑标签、输出和操作。请使用下方的颜色和大小控件。");
}

QString AppLocalizationsZh::clipboardCountLabel(int count) const
{
    return QStringLiteral("剪贴板：") + digits(count) + QStringLiteral(" 个按钮");
}

QString AppLocalizationsZh::charactersCount(int count) const
{
    return digits(count) + QStringLiteral(" 个字符");
}

QString AppLocalizationsZh::toastButtonsCopied(int count) const
{
    // A count of exactly 1 drops the number; every other count, 0 included, is written out.
    if (count == 1)
        return QStringLiteral("按钮已复制。右键点击任意面板即可粘贴。");
    return QStringLiteral("已复制 ") + digits(count) + QStringLiteral(" 个按钮。右键点击任意面板即可粘贴。");
}

QString AppLocalizationsZh::saveSizeToSlotLabel(int width, int height) const
{
    // For example, 800 and 600 give a literal, digits(800), "×", digits(600), then the ending.
    return QStringLiteral("将 ") + digits(width) + QStringLiteral("×") + digits(height) +
           QStringLiteral(" 保存到：");
}

QString AppLocalizationsZh::gradeScoreLabel(int score, int maximum) const
{
    return QStringLiteral("评分：") + digits(score) + QStringLiteral(" / ") + digits(maximum);
}

QString AppLocalizationsZh::gradedCountLabel(int graded, int total) const
{
    return QStringLiteral("已评分：") + digits(graded) + QStringLiteral(" / ") + digits(total);
}

QString AppLocalizationsZh::quickActionSlotTitle(int number) const
{
    return QStringLiteral("快捷操作 ") + digits(number);
}

QString AppLocalizationsZh::updateVersionAvailable(const QString& version) const
{
    return QStringLiteral("版本 ") + version + QStringLiteral(" 现已推出！");
}

QString AppLocalizationsZh::updateUpToDate(const QString& version) const
{
    return QStringLiteral("已是最新版本！(v") + version + QStringLiteral(")");
}

QString AppLocalizationsZh::updateDownloadFailedWithStatus(int statusCode) const
{
    // Full-width parentheses enclose the code: 404 becomes digits(404) between them.
    return QStringLiteral("下载失败（状态 ") + digits(statusCode) + QStringLiteral("）");
}

QString AppLocalizationsZh::versionLabel(const QString& version) const
{
    return QStringLiteral("版本 ") + version;
}

QString AppLocalizationsZh::backupsRetentionCaption(int count) const
{
    return QStringLiteral("保留最近 ") + digits(count) +
           QStringLiteral(
               " 个自动备份，另外 30 天内每天保留一个、一年内每月保留一个。手动备份永远不会被删除。");
}

QString AppLocalizationsZh::backupCreateFailed(const QString& error) const
{
    return QStringLiteral("创建备份失败：") + error;
}

QString AppLocalizationsZh::backupRestoreFailed(const QString& error) const
{
    return QStringLiteral("恢复备份失败：") + error;
}

QString AppLocalizationsZh::panelImportedFrom(const QString& fileName) const
{
    return QStringLiteral("✓ 已从以下文件导入面板：") + fileName;
}

QString AppLocalizationsZh::panelInvalidFile(const QString& fileName) const
{
    return QStringLiteral("✗ 无效文件：") + fileName + QStringLiteral("。请使用 .pnx、.ipnx 或 .json 文件。");
}

QString AppLocalizationsZh::helpBodySimple(const QString& modeName) const
{
    return QStringLiteral("欢迎使用 Quillbeam！\n\n使用 Quillbeam：\n"
                          "1. 在笔记中点击要插入文本的位置\n"
                          "2. 点击 Quillbeam 中的按钮，即可在该处输入其文本\n"
                          "3. 使用顶部的标签页在面板之间切换\n\n"
                          "要显示全部功能，请在设置中关闭") +
           modeName + QStringLiteral("。\n\n如需更多帮助，请访问 ") + site::supportPage();
}

} // namespace qb
