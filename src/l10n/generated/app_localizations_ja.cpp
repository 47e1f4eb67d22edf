/*
 * Supplies the Japanese texts. ownText answers plain keys from a switch whose cases QB_TEXT
 * generates from two included tables, the shared one and the Japanese one. Every other method
 * builds one message with arguments by joining fixed literals with its arguments: numbers pass
 * through digits and strings are inserted as given. The help text also appends the address
 * returned by site::supportPage() from utils/site_links.h.
 */
#include "l10n/generated/app_localizations_ja.h"

#include "utils/site_links.h"

namespace qb {

// Japanese has no singular form: the counted messages read the same for every count, 1 included.

QString AppLocalizationsJa::ownText(Key key) const
{
    // Both tables expand inside this one switch, so a key written in both becomes a duplicate case
    // label and the file no longer compiles.
    switch (key) {
// The macro turns each table row QB_TEXT(name, text) into a case that returns the text as a
// QStringLiteral. It is undefined right after the tables, so it reaches no later code.
#define QB_TEXT(name, text)                                                                                  \
    case Key::name:                                                                                          \
        return QStringLiteral(text);
#include "l10n/generated/app_localizations_common.inc"
#include "l10n/generated/app_localizations_ja.inc"
#undef QB_TEXT
    }
    // Reached only for a key that neither table lists, which then yields an empty QString.
    return {};
}

QString AppLocalizationsJa::multiselectBannerText(int count) const
{
    return digits(count) + QStringLiteral(" 個のボタンを選択中 — ラベル、出力、アクションは編集できません。"
                                          "下の色とサイズの設定を使用してください。");
}

QString AppLocalizationsJa::clipboardCountLabel(int count) const
{
    return QStringLiteral("クリップボード: ") + digits(count) + QStringLiteral(" 個のボタン");
}

QString AppLocalizationsJa::charactersCount(int count) const
{
    return digits(count) + QStringLiteral(" 文字");
}

QString AppLocalizationsJa::toastButtonsCopied(int count) const
{
    // Only a count of exactly 1 takes the text without a number; 0, negatives and every other
    // count get the numbered form.
    if (count == 1)
        return QStringLiteral("ボタンをコピーしました。任意のパネルを右クリックして貼り付けます。");
    return digits(count) +
           QStringLiteral(" 個のボタンをコピーしました。任意のパネルを右クリックして貼り付けます。");
}

QString AppLocalizationsJa::saveSizeToSlotLabel(int width, int height) const
{
    // Width comes before height: 1920 and 1080 give digits(1920), "×", digits(1080), then the
    // label's ending.
    return digits(width) + QStringLiteral("×") + digits(height) + QStringLiteral(" の保存先:");
}

QString AppLocalizationsJa::gradeScoreLabel(int score, int maximum) const
{
    return QStringLiteral("評価スコア: ") + digits(score) + QStringLiteral(" / ") + digits(maximum);
}

QString AppLocalizationsJa::gradedCountLabel(int graded, int total) const
{
    return QStringLiteral("評価済み: ") + digits(graded) + QStringLiteral(" / ") + digits(total);
}

QString AppLocalizationsJa::quickActionSlotTitle(int number) const
{
    return QStringLiteral("クイックアクション ") + digits(number);
}

QString AppLocalizationsJa::updateVersionAvailable(const QString& version) const
{
    return QStringLiteral("バージョン ") + version + QStringLiteral(" が利用可能です！");
}

QString AppLocalizationsJa::updateUpToDate(const QString& version) const
{
    // The text already writes the "v", so a version given as "1.2" shows as "(v1.2)".
    return QStringLiteral("最新の状態です！(v") + version + QStringLiteral(")");
}

QString AppLocalizationsJa::updateDownloadFailedWithStatus(int statusCode) const
{
    return QStringLiteral("ダウンロードに失敗しました (ステータス ") + digits(statusCode) +
           QStringLiteral(")");
}

QString AppLocalizationsJa::versionLabel(const QString& version) const
{
    return QStringLiteral("バージョン ") + version;
}

QString AppLocalizationsJa::backupsRetentionCaption(int count) const
{
    return QStringLiteral("最新の自動バックアップ ") + digits(count) +
           QStringLiteral(" 件に加え、30 日間は 1 日 1 件、1 年間は 1 か月 1 件を保持します。"
                          "手動バックアップは削除されません。");
}

QString AppLocalizationsJa::backupCreateFailed(const QString& error) const
{
    return QStringLiteral("バックアップを作成できませんでした: ") + error;
}

QString AppLocalizationsJa::backupRestoreFailed(const QString& error) const
{
    return QStringLiteral("バックアップを復元できませんでした: ") + error;
}

QString AppLocalizationsJa::panelImportedFrom(const QString& fileName) const
{
    return QStringLiteral("✓ パネルを読み込みました: ") + fileName;
}

QString AppLocalizationsJa::panelInvalidFile(const QString& fileName) const
{
    return QStringLiteral("✗ 無効なファイル: ") + fileName +
           QStringLiteral("。.pnx、.ipnx、.json ファイルを使用してください。");
}

QString AppLocalizationsJa::helpBodySimple(const QString& modeName) const
{
    return QStringLiteral("Quillbeam へようこそ！\n\nQuillbeam の使い方:\n"
                          "1. メモの中で、テキストを入れたい位置をクリックします\n"
                          "2. Quillbeam のボタンをクリックすると、そのテキストが入力されます\n"
                          "3. 上部のタブでパネルを切り替えます\n\n"
                          "すべての機能を表示するには、設定で") +
           modeName + QStringLiteral("をオフにしてください。\n\n詳しいヘルプはこちら: ") +
           site::supportPage();
}

} // namespace qb
