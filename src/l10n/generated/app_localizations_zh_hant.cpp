/*
 * Supplies traditional Chinese on top of the simplified catalogue. ownText looks the key up in the
 * traditional table alone and hands any key it does not list to AppLocalizationsZh::ownText, which
 * holds the shared and simplified tables. Each method here replaces its simplified counterpart;
 * any message not written here keeps the simplified version.
 */
#include "l10n/generated/app_localizations_zh_hant.h"

#include "utils/site_links.h"

namespace qb {

QString AppLocalizationsZhHant::ownText(Key key) const
{
    // The shared table is not included here. It is reached through the base call below, so its
    // keys are not written twice.
    switch (key) {
#define QB_TEXT(name, text)                                                                                  \
    case Key::name:                                                                                          \
        return QStringLiteral(text);
#include "l10n/generated/app_localizations_zh_hant.inc"
#undef QB_TEXT
    // A default that breaks instead of returning lets every key missing from the traditional table
    // fall through to the base lookup.
    default:
        break;
    }
    // For example, a key only in the simplified table returns its simplified text, and a key in no
    // table returns the base's empty QString.
    return AppLocalizationsZh::ownText(key);
}

QString AppLocalizationsZhHant::multiselectBannerText(int count) const
{
    return QStringLiteral("已選擇 ") + digits(count) +
           QStringLiteral(" 個按鈕 — 無法編輯標籤、輸出和操作。請使用下方的顏色和大小控制項。");
}

QString AppLocalizationsZhHant::clipboardCountLabel(int count) const
{
    return QStringLiteral("剪貼簿：") + digits(count) + QStringLiteral(" 個按鈕");
}

QString AppLocalizationsZhHant::charactersCount(int count) const
{
    return digits(count) + QStringLiteral(" 個字元");
}

QString AppLocalizationsZhHant::toastButtonsCopied(int count) const
{
    // Only exactly 1 gets the text without a number.
    if (count == 1)
        return QStringLiteral("按鈕已複製。在任意面板上按右鍵即可貼上。");
    return QStringLiteral("已複製 ") + digits(count) +
           QStringLiteral(" 個按鈕。在任意面板上按右鍵即可貼上。");
}

QString AppLocalizationsZhHant::saveSizeToSlotLabel(int width, int height) const
{
    return QStringLiteral("將 ") + digits(width) + QStringLiteral("×") + digits(height) +
           QStringLiteral(" 儲存到：");
}

QString AppLocalizationsZhHant::gradeScoreLabel(int score, int maximum) const
{
    return QStringLiteral("評分：") + digits(score) + QStringLiteral(" / ") + digits(maximum);
}

QString AppLocalizationsZhHant::gradedCountLabel(int graded, int total) const
{
    return QStringLiteral("已評分：") + digits(graded) + QStringLiteral(" / ") + digits(total);
}

QString AppLocalizationsZhHant::updateVersionAvailable(const QString& version) const
{
    return QStringLiteral("版本 ") + version + QStringLiteral(" 現已推出！");
}

QString AppLocalizationsZhHant::updateDownloadFailedWithStatus(int statusCode) const
{
    return QStringLiteral("下載失敗（狀態 ") + digits(statusCode) + QStringLiteral("）");
}

QString AppLocalizationsZhHant::backupsRetentionCaption(int count) const
{
    return QStringLiteral("保留最近 ") + digits(count) +
           QStringLiteral(
               " 個自動備份，另外 30 天內每天保留一個、一年內每月保留一個。手動備份永遠不會被刪除。");
}

QString AppLocalizationsZhHant::backupCreateFailed(const QString& error) const
{
    return QStringLiteral("建立備份失敗：") + error;
}

QString AppLocalizationsZhHant::backupRestoreFailed(const QString& error) const
{
    return QStringLiteral("還原備份失敗：") + error;
}

QString AppLocalizationsZhHant::panelImportedFrom(const QString& fileName) const
{
    return QStringLiteral("✓ 已從以下檔案匯入面板：") + fileName;
}

QString AppLocalizationsZhHant::panelInvalidFile(const QString& fileName) const
{
    return QStringLiteral("✗ 無效的檔案：") + fileName +
           QStringLiteral("。請使用 .pnx、.ipnx 或 .json 檔案。");
}

QString AppLocalizationsZhHant::helpBodySimple(const QString& modeName) const
{
    // The mode name is placed inside the last sentence of the steps paragraph, and the support
    // address from site::supportPage() ends the text.
    return QStringLiteral("歡迎使用 Quillbeam！\n\n使用 Quillbeam：\n"
                          "1. 在筆記中點選要插入文字的位置\n"
                          "2. 點選 Quillbeam 中的按鈕，即可在該處輸入其文字\n"
                          "3. 使用頂部的標籤頁在面板之間切換\n\n"
                          "要顯示全部功能，請在設定中關閉") +
           modeName + QStringLiteral("。\n\n如需更多幫助，請造訪 ") + site::supportPage();
}

} // namespace qb
