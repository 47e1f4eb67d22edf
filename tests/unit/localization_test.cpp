#include "l10n/generated/app_localizations.h"
#include "l10n/generated/localization_scope.h"
#include "utils/async.h"
#include "utils/site_links.h"

#include "support/async_wait.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>

#include <gtest/gtest.h>

#include <set>

using qb::AppLocale;
using qb::AppLocalizations;
using qb::AppLocalizationsPtr;
using L = AppLocalizations;

namespace {

AppLocale locale(const char* language, const char* script = "", const char* country = "")
{
    return {QString::fromUtf8(language), QString::fromUtf8(script), QString::fromUtf8(country)};
}

// All five catalogues, in the order of the supported locales.
std::vector<AppLocalizationsPtr> allCatalogues()
{
    std::vector<AppLocalizationsPtr> catalogues;
    for (const AppLocale& supported : AppLocalizations::supportedLocales())
        catalogues.push_back(qb::lookupAppLocalizations(supported));
    return catalogues;
}

AppLocalizationsPtr catalogue(const char* name)
{
    return qb::lookupAppLocalizations(AppLocale::fromTag(QString::fromUtf8(name)));
}

std::string str(const QString& text)
{
    return text.toStdString();
}

struct EnglishCase
{
    QString (AppLocalizations::*text)() const;
    const char* key;
    const char* english;
};

// Every plain key with its English text, as the product's texts are written.
const EnglishCase englishTexts[] = {
    {&L::actionAddGeneric, "actionAddGeneric", "Add"},
    {&L::actionCancel, "actionCancel", "Cancel"},
    {&L::actionChange, "actionChange", "Change"},
    {&L::actionClear, "actionClear", "Clear"},
    {&L::actionClose, "actionClose", "Close"},
    {&L::actionDelete, "actionDelete", "Delete"},
    {&L::actionOpen, "actionOpen", "Open"},
    {&L::actionRedo, "actionRedo", "Redo"},
    {&L::actionSave, "actionSave", "Save"},
    {&L::actionSelect, "actionSelect", "Select"},
    {&L::answerNo, "answerNo", "No"},
    {&L::answerYes, "answerYes", "Yes"},
    {&L::backupRestoredSuccess, "backupRestoredSuccess", "Backup restored successfully"},
    {&L::chooseFileEllipsis, "chooseFileEllipsis", "Choose File..."},
    {&L::chooseImageEllipsis, "chooseImageEllipsis", "Choose Image..."},
    {&L::imageAspectRatioLabel, "imageAspectRatioLabel", "Image Aspect Ratio"},
    {&L::labelHint, "labelHint", "Label"},
    {&L::outputLabel, "outputLabel", "Output"},
    {&L::pickAColor, "pickAColor", "Pick a color"},
    {&L::qaLabelUndo, "qaLabelUndo", "Undo"},
    {&L::removeThresholdTooltip, "removeThresholdTooltip", "Remove threshold"},
    {&L::restoreFromBackup, "restoreFromBackup", "Restore from Backup"},
    {&L::reviewAndInsert, "reviewAndInsert", "Review & Insert"},
    {&L::selectBackupToRestore, "selectBackupToRestore", "Select Backup to Restore"},
    {&L::simpleModeLabel, "simpleModeLabel", "Simple Mode"},
    {&L::tavorinModeLabel, "tavorinModeLabel", "Tavorin Mode"},
    {&L::actionDeleteSelected, "actionDeleteSelected", "Delete Selected"},
    {&L::actionInspector, "actionInspector", "Inspector"},
    {&L::actionNewPanel, "actionNewPanel", "New Panel"},
    {&L::actionPanelBuilder, "actionPanelBuilder", "Panel Builder"},
    {&L::actionSettings, "actionSettings", "Settings"},
    {&L::dropPnxFileToImport, "dropPnxFileToImport", "Drop .pnx file to import"},
    {&L::modeEdit, "modeEdit", "Edit Mode"},
    {&L::modeView, "modeView", "View Mode"},
    {&L::noPanelsAvailable, "noPanelsAvailable", "No panels available"},
    {&L::actionStartFresh, "actionStartFresh", "Start Fresh"},
    {&L::actionTryAgain, "actionTryAgain", "Try Again"},
    {&L::loadFailedBody, "loadFailedBody",
     "Quillbeam found a panels file but couldn't read it — it may be locked by another program or damaged. "
     "Nothing has been lost: a copy has been saved to the location below. You can restore an earlier backup, "
     "try again, or start fresh."},
    {&L::loadFailedTitle, "loadFailedTitle", "Couldn't load your panels"},
    {&L::startFreshConfirmBody, "startFreshConfirmBody",
     "This replaces your current panels with the default set. The unreadable file has already been preserved "
     "as a backup and is not deleted."},
    {&L::startFreshConfirmTitle, "startFreshConfirmTitle", "Start fresh?"},
    {&L::colorBlue, "colorBlue", "Blue"},
    {&L::colorGray, "colorGray", "Gray"},
    {&L::colorGreen, "colorGreen", "Green"},
    {&L::colorOrange, "colorOrange", "Orange"},
    {&L::colorPink, "colorPink", "Pink"},
    {&L::colorPurple, "colorPurple", "Purple"},
    {&L::colorRed, "colorRed", "Red"},
    {&L::colorTeal, "colorTeal", "Teal"},
    {&L::menuAddNewButton, "menuAddNewButton", "Add New Button"},
    {&L::menuColor, "menuColor", "Color"},
    {&L::menuCopyButton, "menuCopyButton", "Copy Button"},
    {&L::menuCustomColor, "menuCustomColor", "Custom…"},
    {&L::menuDelete, "menuDelete", "Delete"},
    {&L::menuDuplicate, "menuDuplicate", "Duplicate"},
    {&L::menuEditText, "menuEditText", "Edit Text…"},
    {&L::menuMove, "menuMove", "Move"},
    {&L::menuPasteButton, "menuPasteButton", "Paste Button"},
    {&L::menuSize, "menuSize", "Size"},
    {&L::menuUndo, "menuUndo", "Undo"},
    {&L::sizeLarge, "sizeLarge", "Large"},
    {&L::sizeMedium, "sizeMedium", "Medium"},
    {&L::sizeSmall, "sizeSmall", "Small"},
    {&L::toastPlaceButton, "toastPlaceButton",
     "Drag the button into place, then click anywhere else to finish."},
    {&L::toastPlaceCopy, "toastPlaceCopy", "Drag the copy into place, then click anywhere else to finish."},
    {&L::noPanelsEmptyState, "noPanelsEmptyState", "No panels - click + to create one"},
    {&L::actionAddQuickAction, "actionAddQuickAction", "Add quick action"},
    {&L::actionChangeAction, "actionChangeAction", "Change Action..."},
    {&L::actionClearSlot, "actionClearSlot", "Clear Slot"},
    {&L::customTextLabel, "customTextLabel", "Custom text"},
    {&L::qaGroupClinical, "qaGroupClinical", "Clinical"},
    {&L::qaGroupDateTime, "qaGroupDateTime", "Date & Time"},
    {&L::qaGroupSpecial, "qaGroupSpecial", "Special"},
    {&L::qaGroupTextFormatting, "qaGroupTextFormatting", "Text & Formatting"},
    {&L::qaLabelAt, "qaLabelAt", "At @"},
    {&L::qaLabelBilateral, "qaLabelBilateral", "Bilateral"},
    {&L::qaLabelBullet, "qaLabelBullet", "Bullet"},
    {&L::qaLabelCloseBracket, "qaLabelCloseBracket", ") Bracket"},
    {&L::qaLabelColon, "qaLabelColon", "Colon"},
    {&L::qaLabelComma, "qaLabelComma", "Comma"},
    {&L::qaLabelCustom1, "qaLabelCustom1", "Custom 1"},
    {&L::qaLabelCustom2, "qaLabelCustom2", "Custom 2"},
    {&L::qaLabelCustom3, "qaLabelCustom3", "Custom 3"},
    {&L::qaLabelDash, "qaLabelDash", "Dash —"},
    {&L::qaLabelDate, "qaLabelDate", "Date"},
    {&L::qaLabelDateLong, "qaLabelDateLong", "Date Long"},
    {&L::qaLabelDateShort, "qaLabelDateShort", "Date /"},
    {&L::qaLabelDateTime, "qaLabelDateTime", "Date+Time"},
    {&L::qaLabelDay, "qaLabelDay", "Day"},
    {&L::qaLabelDoubleSeparator, "qaLabelDoubleSeparator", "Double Sep."},
    {&L::qaLabelEmpty, "qaLabelEmpty", "Empty"},
    {&L::qaLabelEquals, "qaLabelEquals", "Equals ="},
    {&L::qaLabelForwardSlash, "qaLabelForwardSlash", "Slash /"},
    {&L::qaLabelFullStop, "qaLabelFullStop", "Full Stop"},
    {&L::qaLabelHash, "qaLabelHash", "Hash #"},
    {&L::qaLabelLeft, "qaLabelLeft", "Left"},
    {&L::qaLabelMonth, "qaLabelMonth", "Month"},
    {&L::qaLabelNewLine, "qaLabelNewLine", "New Line"},
    {&L::qaLabelNumberDot, "qaLabelNumberDot", "1. List"},
    {&L::qaLabelOpenBracket, "qaLabelOpenBracket", "( Bracket"},
    {&L::qaLabelPlus, "qaLabelPlus", "Plus +"},
    {&L::qaLabelRight, "qaLabelRight", "Right"},
    {&L::qaLabelSemicolon, "qaLabelSemicolon", "Semicolon"},
    {&L::qaLabelSeparator, "qaLabelSeparator", "Separator"},
    {&L::qaLabelSpace, "qaLabelSpace", "Space"},
    {&L::qaLabelTab, "qaLabelTab", "Tab"},
    {&L::qaLabelTime, "qaLabelTime", "Time"},
    {&L::qaLabelTime24h, "qaLabelTime24h", "24h"},
    {&L::qaLabelYear, "qaLabelYear", "Year"},
    {&L::actionAutoScroll, "actionAutoScroll", "Auto-scroll"},
    {&L::actionInsert, "actionInsert", "Insert"},
    {&L::actionReset, "actionReset", "Reset"},
    {&L::actionRevealScore, "actionRevealScore", "Reveal Score"},
    {&L::actionReview, "actionReview", "Review"},
    {&L::clinicalRationale, "clinicalRationale", "Clinical Rationale"},
    {&L::includeClinicalRationale, "includeClinicalRationale", "Include Clinical Rationale"},
    {&L::includeDescription, "includeDescription", "Include Description"},
    {&L::includePrefix, "includePrefix", "Include Prefix"},
    {&L::includeSuffix, "includeSuffix", "Include Suffix"},
    {&L::noInteractivePanelSelected, "noInteractivePanelSelected", "No interactive panel selected."},
    {&L::sideLeftAbbrev, "sideLeftAbbrev", "L"},
    {&L::sideRightAbbrev, "sideRightAbbrev", "R"},
    {&L::accentLabel, "accentLabel", "Accent"},
    {&L::actionAddNew, "actionAddNew", "Add New"},
    {&L::actionAddPanel, "actionAddPanel", "Add Panel"},
    {&L::actionAllToTemplates, "actionAllToTemplates", "All to Templates"},
    {&L::actionCannotBeUndone, "actionCannotBeUndone", "This action cannot be undone."},
    {&L::actionCopy, "actionCopy", "Copy"},
    {&L::actionCut, "actionCut", "Cut"},
    {&L::actionDeselect, "actionDeselect", "Deselect"},
    {&L::actionDuplicate, "actionDuplicate", "Duplicate"},
    {&L::actionExport, "actionExport", "Export"},
    {&L::actionImport, "actionImport", "Import"},
    {&L::actionInsertVariable, "actionInsertVariable", "Insert Variable"},
    {&L::actionNewInteractivePanel, "actionNewInteractivePanel", "New Interactive Panel"},
    {&L::actionPaste, "actionPaste", "Paste"},
    {&L::actionRemove, "actionRemove", "Remove"},
    {&L::actionSelectAll, "actionSelectAll", "Select All"},
    {&L::actionToTemplates, "actionToTemplates", "To Templates"},
    {&L::actionTypeInjectImage, "actionTypeInjectImage", "Inject Image"},
    {&L::actionTypeOpenFile, "actionTypeOpenFile", "Open File"},
    {&L::actionTypeOpenLink, "actionTypeOpenLink", "Open Link"},
    {&L::actionTypeText, "actionTypeText", "Text"},
    {&L::autoLabel, "autoLabel", "Auto"},
    {&L::bothLabel, "bothLabel", "Both"},
    {&L::buttonsSectionTitle, "buttonsSectionTitle", "Buttons"},
    {&L::chooseFileToOpenDialogTitle, "chooseFileToOpenDialogTitle", "Choose File to Open"},
    {&L::chooseImageToInjectDialogTitle, "chooseImageToInjectDialogTitle", "Choose Image to Inject"},
    {&L::cornersLabel, "cornersLabel", "Corners"},
    {&L::decreaseFontSizeTooltip, "decreaseFontSizeTooltip", "Decrease font size (A−)"},
    {&L::deletePanelConfirmTitle, "deletePanelConfirmTitle", "Delete Panel?"},
    {&L::fillLabel, "fillLabel", "Fill"},
    {&L::fontSizeLabel, "fontSizeLabel", "Font Size"},
    {&L::heightLabel, "heightLabel", "Height"},
    {&L::increaseFontSizeTooltip, "increaseFontSizeTooltip", "Increase font size (A+)"},
    {&L::inspectorTitle, "inspectorTitle", "Inspector"},
    {&L::matchSizeHintPrimary, "matchSizeHintPrimary", "Matches to the button you just resized (green)"},
    {&L::matchSizeHintSecondary, "matchSizeHintSecondary",
     "Resize a selected button first to set the reference"},
    {&L::matchSizeToEdited, "matchSizeToEdited", "Match Size to Edited"},
    {&L::movePanelLeftTooltip, "movePanelLeftTooltip", "Move panel left"},
    {&L::movePanelRightTooltip, "movePanelRightTooltip", "Move panel right"},
    {&L::outputActionSectionTitle, "outputActionSectionTitle", "Output / Action"},
    {&L::panelExportedMsg, "panelExportedMsg", "Panel exported"},
    {&L::panelImportedMsg, "panelImportedMsg", "Panel imported"},
    {&L::panelSavedMsg, "panelSavedMsg", "Panel saved"},
    {&L::panelSectionTitle, "panelSectionTitle", "Panel"},
    {&L::propertiesSectionTitle, "propertiesSectionTitle", "Properties"},
    {&L::reorderLabel, "reorderLabel", "Reorder"},
    {&L::resizeLarge, "resizeLarge", "Large"},
    {&L::resizeMedium, "resizeMedium", "Med"},
    {&L::resizeSectionTitle, "resizeSectionTitle", "Resize"},
    {&L::resizeSmall, "resizeSmall", "S"},
    {&L::setImageLabelDialogTitle, "setImageLabelDialogTitle", "Set Image Label"},
    {&L::textColorLabel, "textColorLabel", "Text"},
    {&L::titleLabel, "titleLabel", "Title"},
    {&L::widthLabel, "widthLabel", "Width"},
    {&L::changeFileEllipsis, "changeFileEllipsis", "Change File..."},
    {&L::changeImageEllipsis, "changeImageEllipsis", "Change Image..."},
    {&L::editButtonTitle, "editButtonTitle", "Edit Button"},
    {&L::fileOutputCaption, "fileOutputCaption", "Clicking the button opens this file."},
    {&L::imageOutputCaption, "imageOutputCaption", "Clicking the button pastes this image into your notes."},
    {&L::labelFieldHint, "labelFieldHint", "Text shown on the button"},
    {&L::linkOutputCaption, "linkOutputCaption", "Clicking the button opens this link in your browser."},
    {&L::outputTypeFile, "outputTypeFile", "File"},
    {&L::outputTypeImage, "outputTypeImage", "Image"},
    {&L::outputTypeLink, "outputTypeLink", "Link"},
    {&L::outputTypeText, "outputTypeText", "Text"},
    {&L::textOutputCaption, "textOutputCaption",
     "The text typed into your notes. Leave empty to type the label instead."},
    {&L::actionAddFinding, "actionAddFinding", "Add Finding"},
    {&L::actionAddImage, "actionAddImage", "Add Image"},
    {&L::actionAddImageEllipsis, "actionAddImageEllipsis", "Add Image…"},
    {&L::actionAddScreeningThreshold, "actionAddScreeningThreshold", "Add Screening Threshold"},
    {&L::actionAddSectionBreak, "actionAddSectionBreak", "Add Section Break"},
    {&L::actionAddSectionHeading, "actionAddSectionHeading", "Add Section Heading"},
    {&L::addItemTooltip, "addItemTooltip", "Add item"},
    {&L::addScreeningThresholdTooltip, "addScreeningThresholdTooltip", "Add screening threshold"},
    {&L::clickToSetHeadingPlaceholder, "clickToSetHeadingPlaceholder", "(click to set heading)"},
    {&L::criticalItemsLabel, "criticalItemsLabel", "Critical items"},
    {&L::criticalItemsThreshold, "criticalItemsThreshold", "Critical Items Threshold"},
    {&L::descriptionOrAttributionHint, "descriptionOrAttributionHint",
     "Description or attribution (optional)"},
    {&L::displayVisualSummary, "displayVisualSummary", "Display Visual Summary"},
    {&L::editFindingTitle, "editFindingTitle", "Edit Finding"},
    {&L::editFindingTooltip, "editFindingTooltip", "Edit finding"},
    {&L::findingsListSectionTitle, "findingsListSectionTitle", "Findings List"},
    {&L::findingsSectionTitle, "findingsSectionTitle", "Findings"},
    {&L::hideValues, "hideValues", "Hide Values"},
    {&L::includeClinicalRationaleInReview, "includeClinicalRationaleInReview",
     "Include Clinical Rationale in Review"},
    {&L::includeClinicalRationaleInReviewTooltip, "includeClinicalRationaleInReviewTooltip",
     "Append each answered finding's clinical rationale to the review output"},
    {&L::includeDescriptionInReview, "includeDescriptionInReview", "Include Description in Review"},
    {&L::includeDescriptionInReviewTooltip, "includeDescriptionInReviewTooltip",
     "Show the description at the top of the review output and the Clinical Rationale sheet"},
    {&L::noFindingsItemsYet, "noFindingsItemsYet",
     "No items yet — use Add to create a Finding, Section Heading, Section Break, or Image."},
    {&L::noImageSetLabel, "noImageSetLabel", "No image set"},
    {&L::operatorAtLeast, "operatorAtLeast", "at least (≥)"},
    {&L::operatorAtMost, "operatorAtMost", "at most (≤)"},
    {&L::operatorEqualTo, "operatorEqualTo", "equal to (=)"},
    {&L::operatorLessThan, "operatorLessThan", "less than (<)"},
    {&L::operatorMoreThan, "operatorMoreThan", "more than (>)"},
    {&L::operatorNotEqualTo, "operatorNotEqualTo", "not equal to (≠)"},
    {&L::prefixHintExample, "prefixHintExample", "e.g. EPDS screening performed as part of routine review."},
    {&L::prefixLabel, "prefixLabel", "Prefix"},
    {&L::prefixSuffixExplainer, "prefixSuffixExplainer",
     "Text inserted before and after the auto-generated summary when reviewing or exporting. Leave blank to "
     "use the default output only."},
    {&L::screeningThresholds, "screeningThresholds", "Screening Thresholds"},
    {&L::sectionBreakLabel, "sectionBreakLabel", "Break"},
    {&L::suffixHintExample, "suffixHintExample", "e.g. Patient counselled. Follow-up arranged."},
    {&L::suffixLabel, "suffixLabel", "Suffix"},
    {&L::thresholdLabelHint, "thresholdLabelHint", "Threshold label"},
    {&L::totalScoreLabel, "totalScoreLabel", "Total score"},
    {&L::totalScoreThreshold, "totalScoreThreshold", "Total Score Threshold"},
    {&L::untitledFindingPlaceholder, "untitledFindingPlaceholder", "(untitled finding)"},
    {&L::actionAddCategory, "actionAddCategory", "Add Category"},
    {&L::actionAddGradeResponse, "actionAddGradeResponse", "Add Grade Response"},
    {&L::addImageOrTextToGradeHint, "addImageOrTextToGradeHint", "Add image and/or text to grade each value"},
    {&L::categoriesAndSideSectionTitle, "categoriesAndSideSectionTitle", "Categories & Side (Optional)"},
    {&L::categoryHint, "categoryHint", "Category"},
    {&L::clinicalRationaleSectionTitle, "clinicalRationaleSectionTitle", "Clinical Rationale (optional)"},
    {&L::criticalItemLabel, "criticalItemLabel", "Critical Item"},
    {&L::descriptionLabel, "descriptionLabel", "Description"},
    {&L::displaySectionTitle, "displaySectionTitle", "Display"},
    {&L::eitherOption, "eitherOption", "Either"},
    {&L::failureTypesLabel, "failureTypesLabel", "Failure Types"},
    {&L::flagsWhenLabel, "flagsWhenLabel", "Flags When"},
    {&L::gradedBySideOption, "gradedBySideOption", "Graded By Side"},
    {&L::gradedResponsesSectionTitle, "gradedResponsesSectionTitle", "Graded Responses (optional)"},
    {&L::imageSizeLabel, "imageSizeLabel", "Image Size"},
    {&L::inputTypeSectionTitle, "inputTypeSectionTitle", "Input Type"},
    {&L::maxAttemptsLabel, "maxAttemptsLabel", "Max Attempts"},
    {&L::noCategoriesAddedHint, "noCategoriesAddedHint",
     "No categories added. Findings without categories can still be scored."},
    {&L::numericOption, "numericOption", "Numeric"},
    {&L::oppositeSideOption, "oppositeSideOption", "Opposite Side"},
    {&L::panelDefaultOption, "panelDefaultOption", "Panel Default"},
    {&L::removeFailureTypeTooltip, "removeFailureTypeTooltip", "Remove failure type"},
    {&L::removeGradeResponseTooltip, "removeGradeResponseTooltip", "Remove grade response"},
    {&L::removeImplicationTooltip, "removeImplicationTooltip", "Remove implication"},
    {&L::reverseScoreLabel, "reverseScoreLabel", "Reverse Score"},
    {&L::sameSideOption, "sameSideOption", "Same Side"},
    {&L::sideSelectOption, "sideSelectOption", "Side Select"},
    {&L::tallyCategoryHintExample, "tallyCategoryHintExample", "e.g. Inattentive"},
    {&L::tallyCategoryLabel, "tallyCategoryLabel", "Tally Category"},
    {&L::testNameLabel, "testNameLabel", "Test name"},
    {&L::testSectionTitle, "testSectionTitle", "Test"},
    {&L::thresholdsLabel, "thresholdsLabel", "Thresholds"},
    {&L::typeLabel, "typeLabel", "Type"},
    {&L::valueHint, "valueHint", "Value"},
    {&L::weightHint, "weightHint", "Weight"},
    {&L::yesNoQuestionOption, "yesNoQuestionOption", "Yes/No Question"},
    {&L::tabAbout, "tabAbout", "About"},
    {&L::tabBackup, "tabBackup", "Backup"},
    {&L::tabGeneral, "tabGeneral", "General"},
    {&L::actionBrowse, "actionBrowse", "Browse"},
    {&L::autoSpeedShortTextLabel, "autoSpeedShortTextLabel", "Auto Speed for Short Text"},
    {&L::downloadMorePanels, "downloadMorePanels", "Download More Panels"},
    {&L::fontFamilyLabel, "fontFamilyLabel", "Font Family"},
    {&L::hoverMagnificationDescription, "hoverMagnificationDescription",
     "Enlarges buttons when you hover over them"},
    {&L::hoverMagnificationLabel, "hoverMagnificationLabel", "Hover Magnification"},
    {&L::interactivePanelImageSize, "interactivePanelImageSize", "Interactive Panel Image Size"},
    {&L::languageEnglish, "languageEnglish", "English"},
    {&L::languageGerman, "languageGerman", "Deutsch"},
    {&L::languageJapanese, "languageJapanese", "日本語"},
    {&L::languageSimplifiedChinese, "languageSimplifiedChinese", "简体中文"},
    {&L::languageSystem, "languageSystem", "System Default"},
    {&L::languageTraditionalChinese, "languageTraditionalChinese", "繁體中文"},
    {&L::panelOpensLeft, "panelOpensLeft", "Panel opens to the Left"},
    {&L::panelOpensRight, "panelOpensRight", "Panel opens to the Right"},
    {&L::panelTabSize, "panelTabSize", "Panel Tab Size"},
    {&L::sectionAppearance, "sectionAppearance", "Appearance"},
    {&L::sectionInteraction, "sectionInteraction", "Interaction"},
    {&L::sectionLayout, "sectionLayout", "Layout"},
    {&L::sectionMode, "sectionMode", "Mode"},
    {&L::sectionResources, "sectionResources", "Resources"},
    {&L::sectionTextInjection, "sectionTextInjection", "Text Injection"},
    {&L::sectionTypography, "sectionTypography", "Typography"},
    {&L::settingsLanguageLabel, "settingsLanguageLabel", "Language"},
    {&L::showQuickActionsBar, "showQuickActionsBar", "Show Quick Actions Bar"},
    {&L::showQuickActionsBarDescription, "showQuickActionsBarDescription",
     "Display shortcut bar below panel tabs"},
    {&L::simpleModeDescription, "simpleModeDescription",
     "Hides editing and advanced options so only your panels remain. Turn off to show all features."},
    {&L::sliderFaster, "sliderFaster", "Faster"},
    {&L::sliderLarge, "sliderLarge", "Large"},
    {&L::sliderMaximum, "sliderMaximum", "Maximum"},
    {&L::sliderNone, "sliderNone", "None"},
    {&L::sliderSlower, "sliderSlower", "Slower"},
    {&L::sliderSmall, "sliderSmall", "Small"},
    {&L::tavorinModeUnlockedMessage, "tavorinModeUnlockedMessage", "🤓 Tavorin Mode unlocked"},
    {&L::templatesFolder, "templatesFolder", "Templates Folder"},
    {&L::templatesFolderDescription, "templatesFolderDescription",
     "Open the folder where panel templates are stored"},
    {&L::typographyDescription, "typographyDescription", "Changes the font used for all button labels"},
    {&L::vibrantColours, "vibrantColours", "Vibrant Colours"},
    {&L::vibrantColoursDescription, "vibrantColoursDescription",
     "Use full-saturation button colours instead of the default muted look"},
    {&L::visitPanelLibrary, "visitPanelLibrary", "Browse our library of pre-made panels"},
    {&L::actionBackup, "actionBackup", "Backup"},
    {&L::actionRestore, "actionRestore", "Restore"},
    {&L::actionUseDefault, "actionUseDefault", "Use Default"},
    {&L::backupCreatedSuccess, "backupCreatedSuccess", "Backup created successfully"},
    {&L::backupFrequencyLabel, "backupFrequencyLabel", "Backup Frequency"},
    {&L::backupNow, "backupNow", "Backup Now"},
    {&L::backupNowDescription, "backupNowDescription", "Create a backup of your panels immediately"},
    {&L::backupSettingsCaption, "backupSettingsCaption",
     "Backups protect your work by creating copies before changes. If a save would remove several panels at "
     "once, a backup is always made first, even when automatic backups are off."},
    {&L::backupsFolder, "backupsFolder", "Backups Folder"},
    {&L::backupsFolderDescription, "backupsFolderDescription", "Open the folder where backups are stored"},
    {&L::backupsFolderFallbackNotice, "backupsFolderFallbackNotice",
     "The chosen backup folder can't be used right now, so backups are going to the default folder."},
    {&L::backupsToKeepLabel, "backupsToKeepLabel", "Backups to Keep"},
    {&L::chooseBackupToRestore, "chooseBackupToRestore", "Choose a backup to restore"},
    {&L::enableAutoBackup, "enableAutoBackup", "Enable Automatic Backups"},
    {&L::enableAutoBackupDescription, "enableAutoBackupDescription", "Automatically back up your panels"},
    {&L::restoreBackupTitle, "restoreBackupTitle", "Restore Backup"},
    {&L::restoreBackupWarningFull, "restoreBackupWarningFull",
     "The panels in this backup will be added alongside your current panels. Nothing will be replaced or "
     "deleted.\n\nDo you want to continue?"},
    {&L::sectionAutomaticBackups, "sectionAutomaticBackups", "Automatic Backups"},
    {&L::sectionManualBackup, "sectionManualBackup", "Manual Backup"},
    {&L::actionPrivacy, "actionPrivacy", "Privacy"},
    {&L::actionWebsite, "actionWebsite", "Website"},
    {&L::helpBodyFull, "helpBodyFull",
     "Welcome to Quillbeam!\n\nUsing Quillbeam:\n1. Click in your notes where you want the text to go\n2. "
     "Click a button in Quillbeam to type its text there\n3. Use the tabs at the top to switch between "
     "panels\n\nEditing your panels:\nFlip the switch at the bottom-right to enter Edit Mode. While editing, "
     "click a button to select it, then use the Inspector (the sliders icon) to change its wording, output, "
     "size, colour and position. Drag buttons to move them, or drag a corner to resize. Flip the switch back "
     "off when you're done to return to typing.\n\nFor more help, visit "},
    {&L::quillbeamHelpTitle, "quillbeamHelpTitle", "Quillbeam Help"},
    {&L::sectionSupport, "sectionSupport", "Support"},
    {&L::sectionUpdates, "sectionUpdates", "Updates"},
    {&L::actionCheckForUpdates, "actionCheckForUpdates", "Check for Updates Now"},
    {&L::actionDownloadAndInstall, "actionDownloadAndInstall", "Download & Install"},
    {&L::genericErrorOccurred, "genericErrorOccurred", "An error occurred"},
    {&L::updateAutoCheckDescription, "updateAutoCheckDescription",
     "Quillbeam will check for updates daily and notify you when a new version is available"},
    {&L::updateAutoCheckSubtitle, "updateAutoCheckSubtitle", "Check for new versions daily"},
    {&L::updateAutoCheckTitle, "updateAutoCheckTitle", "Automatically check for updates"},
    {&L::updateCheckFailedNoConnection, "updateCheckFailedNoConnection",
     "Could not check for updates. Please check your internet connection."},
    {&L::updateChecking, "updateChecking", "Checking…"},
    {&L::updateCheckingForUpdates, "updateCheckingForUpdates", "Checking for updates…"},
    {&L::updateDownloadFailedRetry, "updateDownloadFailedRetry", "Download failed. Please try again."},
    {&L::updateDownloadingUpdate, "updateDownloadingUpdate", "Downloading update…"},
    {&L::updateNoWindowsItemInAppcast, "updateNoWindowsItemInAppcast", "No Windows update found in appcast"},
    {&L::updateServerUnreachable, "updateServerUnreachable", "Could not reach update server"},
};

} // namespace

TEST(Localization, EnglishTextsAreExact)
{
    const AppLocalizationsPtr en = catalogue("en");
    std::set<std::string> keys;
    for (const EnglishCase& c : englishTexts) {
        std::string expected = c.english;
        // The help text ends with the support address.
        if (std::string(c.key) == "helpBodyFull")
            expected += str(qb::site::supportPage());
        EXPECT_EQ(str((en.get()->*c.text)()), expected) << c.key;
        keys.insert(c.key);
    }
    // The table names every plain key of the catalogue once.
    EXPECT_EQ(keys.size(), std::size(englishTexts));
    EXPECT_EQ(static_cast<int>(keys.size()), AppLocalizations::keyCount);
    for (int i = 0; i < AppLocalizations::keyCount; ++i)
        EXPECT_TRUE(keys.count(str(AppLocalizations::keyName(static_cast<L::Key>(i))))) << i;
}

TEST(Localization, EveryKeyHasATextInEveryCatalogue)
{
    for (const AppLocalizationsPtr& c : allCatalogues()) {
        for (int i = 0; i < AppLocalizations::keyCount; ++i) {
            const auto key = static_cast<L::Key>(i);
            const QString text = c->text(key);
            EXPECT_FALSE(text.trimmed().isEmpty()) << str(c->localeName()) << " " << str(L::keyName(key));
            EXPECT_FALSE(text.contains(QChar::ReplacementCharacter)) << str(L::keyName(key));
        }
    }
}

TEST(Localization, TranslationsAreWrittenNotCopied)
{
    // A catalogue that answers mostly in English has lost its table; a few words are the same
    // in German ("Panel", "Text", "Auto").
    const AppLocalizationsPtr en = catalogue("en");
    for (const char* name : {"de", "ja", "zh", "zh_Hant"}) {
        const AppLocalizationsPtr c = catalogue(name);
        int sameAsEnglish = 0;
        for (int i = 0; i < AppLocalizations::keyCount; ++i) {
            const auto key = static_cast<L::Key>(i);
            sameAsEnglish += c->text(key) == en->text(key) ? 1 : 0;
        }
        EXPECT_LT(sameAsEnglish, 40) << name;
    }
}

TEST(Localization, HelpTextsEndWithTheSupportAddress)
{
    for (const AppLocalizationsPtr& c : allCatalogues()) {
        EXPECT_TRUE(c->helpBodyFull().endsWith(qb::site::supportPage())) << str(c->localeName());
        EXPECT_TRUE(c->helpBodySimple(c->simpleModeLabel()).endsWith(qb::site::supportPage()));
        EXPECT_TRUE(c->helpBodySimple(QStringLiteral("«Mode»")).contains(QStringLiteral("«Mode»")));
    }
}

TEST(Localization, SharedTextsAreTheSameEverywhere)
{
    const std::vector<AppLocalizationsPtr> catalogues = allCatalogues();
    const AppLocalizationsPtr en = catalogue("en");
    for (const AppLocalizationsPtr& c : catalogues) {
        SCOPED_TRACE(str(c->localeName()));
        EXPECT_EQ(str(c->languageEnglish()), "English");
        EXPECT_EQ(str(c->languageGerman()), "Deutsch");
        EXPECT_EQ(str(c->languageJapanese()), "日本語");
        EXPECT_EQ(str(c->languageSimplifiedChinese()), "简体中文");
        EXPECT_EQ(str(c->languageTraditionalChinese()), "繁體中文");
        EXPECT_EQ(str(c->qaLabelTime24h()), "24h");
        EXPECT_EQ(str(c->sideLeftAbbrev()), "L");
        EXPECT_EQ(str(c->sideRightAbbrev()), "R");
        EXPECT_EQ(str(c->menuSizeItem(c->sizeSmall(), 40, 20)), str(c->sizeSmall()) + " (40 × 20)");
        EXPECT_EQ(str(c->menuSizeItem(QStringLiteral("X"), 1234, 0)), "X (1234 × 0)");
    }
}

TEST(Localization, TraditionalChineseShowsNoSimplifiedCharacters)
{
    // The simplified forms that the simplified catalogue uses.
    const QString simplified = QStringLiteral("丢两个临为义于仅从们会体侧关内减击则刚创删别务动参双发变号后启"
                                              "咨图圆坏块处备复夹审宽对导将尝属帮并库开强当态"
                                              "总悬护拨择损换据数无时显权杠条来标栏检欢没洁浏滚点状现称笔筛签"
                                              "简类红级线络统继续绿缀编网艳节蓝装观规视览计认"
                                              "记设访评试询该语误说请读调败贴资载较辑输过这进远连适选钮链销锁"
                                              "错键长闭问间阅阈随隐页顶项预频题颜饱鲜");
    const AppLocalizationsPtr hant = catalogue("zh_Hant");
    const AppLocalizationsPtr hans = catalogue("zh");
    const auto check = [&](const QString& text, const std::string& what) {
        for (const QChar c : text) {
            // The name of the simplified language is the same in every catalogue.
            if (text == hant->languageSimplifiedChinese())
                return;
            EXPECT_FALSE(simplified.contains(c)) << what << ": " << str(QString(c)) << " in " << str(text);
        }
    };
    int own = 0;
    for (int i = 0; i < AppLocalizations::keyCount; ++i) {
        const auto key = static_cast<L::Key>(i);
        check(hant->text(key), str(L::keyName(key)));
        own += hant->text(key) != hans->text(key) ? 1 : 0;
    }
    // Its own texts are most of them; the rest read the same in both scripts.
    EXPECT_GT(own, 250);
    for (int n : {0, 1, 2}) {
        check(hant->multiselectBannerText(n), "multiselectBannerText");
        check(hant->clipboardCountLabel(n), "clipboardCountLabel");
        check(hant->charactersCount(n), "charactersCount");
        check(hant->toastButtonsCopied(n), "toastButtonsCopied");
    }
    check(hant->saveSizeToSlotLabel(60, 20), "saveSizeToSlotLabel");
    check(hant->gradeScoreLabel(3, 9), "gradeScoreLabel");
    check(hant->gradedCountLabel(3, 9), "gradedCountLabel");
    check(hant->quickActionSlotTitle(2), "quickActionSlotTitle");
    check(hant->updateVersionAvailable(QStringLiteral("1.5.0")), "updateVersionAvailable");
    check(hant->updateUpToDate(QStringLiteral("1.4.3")), "updateUpToDate");
    check(hant->updateDownloadFailedWithStatus(404), "updateDownloadFailedWithStatus");
    check(hant->versionLabel(QStringLiteral("1.4.3")), "versionLabel");
    check(hant->backupsRetentionCaption(10), "backupsRetentionCaption");
    check(hant->backupCreateFailed(QStringLiteral("x")), "backupCreateFailed");
    check(hant->backupRestoreFailed(QStringLiteral("x")), "backupRestoreFailed");
    check(hant->panelImportedFrom(QStringLiteral("a.pnx")), "panelImportedFrom");
    check(hant->panelInvalidFile(QStringLiteral("a.txt")), "panelInvalidFile");
    check(hant->helpBodySimple(hant->simpleModeLabel()), "helpBodySimple");
}

TEST(Localization, TraditionalChineseFallsBackToSimplified)
{
    const AppLocalizationsPtr hant = catalogue("zh_Hant");
    const AppLocalizationsPtr hans = catalogue("zh");
    // "取消" is written alike in both scripts, so the traditional catalogue keeps the simplified text.
    EXPECT_EQ(str(hant->actionCancel()), str(hans->actionCancel()));
    EXPECT_EQ(str(hant->quickActionSlotTitle(3)), str(hans->quickActionSlotTitle(3)));
    EXPECT_NE(str(hant->actionClose()), str(hans->actionClose()));
    EXPECT_NE(str(hant->clipboardCountLabel(2)), str(hans->clipboardCountLabel(2)));
    EXPECT_EQ(str(hant->localeName()), "zh_Hant");
}

TEST(Localization, EnglishMessagesWithArguments)
{
    const AppLocalizationsPtr en = catalogue("en");
    struct Case
    {
        QString text;
        const char* expected;
    };
    const Case cases[] = {
        {en->multiselectBannerText(0),
         "0 buttons selected — label, output and action editing unavailable. Use "
         "colour and size controls below."},
        {en->multiselectBannerText(1),
         "1 button selected — label, output and action editing unavailable. Use "
         "colour and size controls below."},
        {en->multiselectBannerText(2),
         "2 buttons selected — label, output and action editing unavailable. Use "
         "colour and size controls below."},
        {en->clipboardCountLabel(0), "Clipboard: 0 buttons"},
        {en->clipboardCountLabel(1), "Clipboard: 1 button"},
        {en->clipboardCountLabel(2), "Clipboard: 2 buttons"},
        {en->charactersCount(0), "0 characters"},
        {en->charactersCount(1), "1 character"},
        {en->charactersCount(2), "2 characters"},
        {en->toastButtonsCopied(0), "0 buttons copied. Right-click on any panel to paste them."},
        {en->toastButtonsCopied(1), "Button copied. Right-click on any panel to paste it."},
        {en->toastButtonsCopied(2), "2 buttons copied. Right-click on any panel to paste them."},
        {en->saveSizeToSlotLabel(60, 20), "Save 60×20 to:"},
        {en->menuSizeItem(QStringLiteral("Medium"), 60, 20), "Medium (60 × 20)"},
        {en->gradeScoreLabel(7, 30), "Grade Score: 7 / 30"},
        {en->gradedCountLabel(4, 12), "Graded: 4 / 12"},
        {en->quickActionSlotTitle(1), "Quick Action 1"},
        {en->updateVersionAvailable(QStringLiteral("1.5.0")), "Version 1.5.0 is available!"},
        {en->updateUpToDate(QStringLiteral("1.4.3")), "You're up to date! (v1.4.3)"},
        {en->updateDownloadFailedWithStatus(404), "Download failed (status 404)"},
        {en->versionLabel(QStringLiteral("1.4.3")), "Version 1.4.3"},
        {en->backupsRetentionCaption(10),
         "Keeps your 10 most recent automatic backups, plus one per day for 30 "
         "days and one per month for a year. Manual backups are never deleted."},
        {en->backupCreateFailed(QStringLiteral("Disk full")), "Failed to create backup: Disk full"},
        {en->backupRestoreFailed(QStringLiteral("Disk full")), "Failed to restore backup: Disk full"},
        {en->panelImportedFrom(QStringLiteral("Pain.pnx")), "✓ Imported panel from Pain.pnx"},
        {en->panelInvalidFile(QStringLiteral("notes.txt")),
         "✗ Invalid file: notes.txt. Use .pnx, .ipnx, or .json files."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(str(c.text), c.expected);

    EXPECT_EQ(
        str(en->helpBodySimple(QStringLiteral("Tavorin Mode"))),
        "Welcome to Quillbeam!\n\nUsing Quillbeam:\n1. Click in your notes where you want the text to go\n2. "
        "Click a button in Quillbeam to type its text there\n3. Use the tabs at the top to switch between "
        "panels\n\nTo show all features, turn off Tavorin Mode in Settings.\n\nFor more help, visit " +
            str(qb::site::supportPage()));
}

// Each message of every catalogue with distinctive arguments: the arguments must appear as given.
TEST(Localization, EveryMessageCarriesItsArguments)
{
    const QString file = QStringLiteral("Knee %1 exam.pnx");
    const QString error = QStringLiteral("%2 \"disk\" full");
    for (const AppLocalizationsPtr& c : allCatalogues()) {
        SCOPED_TRACE(str(c->localeName()));
        struct Case
        {
            QString text;
            QStringList parts;
        };
        const Case cases[] = {
            {c->multiselectBannerText(12345), {QStringLiteral("12345")}},
            {c->clipboardCountLabel(12345), {QStringLiteral("12345")}},
            {c->charactersCount(12345), {QStringLiteral("12345")}},
            {c->toastButtonsCopied(12345), {QStringLiteral("12345")}},
            {c->saveSizeToSlotLabel(1234, 5678), {QStringLiteral("1234×5678")}},
            {c->menuSizeItem(file, 40, 20), {file + QStringLiteral(" (40 × 20)")}},
            {c->gradeScoreLabel(17, 29), {QStringLiteral("17 / 29")}},
            {c->gradedCountLabel(3, 11), {QStringLiteral("3 / 11")}},
            {c->quickActionSlotTitle(3), {QStringLiteral("3")}},
            {c->updateVersionAvailable(QStringLiteral("2.0.1-beta")), {QStringLiteral("2.0.1-beta")}},
            {c->updateUpToDate(QStringLiteral("1.4.3")), {QStringLiteral("(v1.4.3)")}},
            {c->updateDownloadFailedWithStatus(503), {QStringLiteral("503")}},
            {c->versionLabel(QStringLiteral("1.4.3")), {QStringLiteral("1.4.3")}},
            {c->backupsRetentionCaption(10000), {QStringLiteral("10000"), QStringLiteral("30")}},
            {c->backupCreateFailed(error), {error}},
            {c->backupRestoreFailed(error), {error}},
            {c->panelImportedFrom(file), {file, QStringLiteral("✓")}},
            {c->panelInvalidFile(file), {file, QStringLiteral("✗"), QStringLiteral(".ipnx")}},
            {c->helpBodySimple(file), {file, QStringLiteral("Quillbeam")}},
        };
        for (const Case& m : cases) {
            for (const QString& part : m.parts)
                EXPECT_TRUE(m.text.contains(part)) << str(m.text) << " lacks " << str(part);
            // Nothing left over from a pattern.
            EXPECT_FALSE(m.text.contains(QStringLiteral("{"))) << str(m.text);
        }
    }
}

TEST(Localization, PluralForms)
{
    const auto swapped = [](QString text, char from, char to) {
        return text.replace(QLatin1Char(from), QLatin1Char(to));
    };
    struct Case
    {
        const char* locale;
        bool hasSingular;
    };
    for (const Case& c :
         {Case{"de", true}, Case{"en", true}, Case{"ja", false}, Case{"zh", false}, Case{"zh_Hant", false}}) {
        SCOPED_TRACE(c.locale);
        const AppLocalizationsPtr l = catalogue(c.locale);
        for (const auto message : {&L::multiselectBannerText, &L::clipboardCountLabel, &L::charactersCount}) {
            const QString zero = (l.get()->*message)(0);
            const QString one = (l.get()->*message)(1);
            const QString two = (l.get()->*message)(2);
            // 0 takes the plural form.
            EXPECT_EQ(str(swapped(zero, '0', '2')), str(two));
            // German "Zeichen" is the same word for one and for many.
            const bool singularDiffers =
                c.hasSingular && !(message == &L::charactersCount && l->localeName() == u"de");
            EXPECT_EQ(swapped(one, '1', '2') != two, singularDiffers) << str(one);
        }
        // Every language has a singular copy message, and it carries no number.
        EXPECT_FALSE(l->toastButtonsCopied(1).contains(QLatin1Char('1'))) << str(l->toastButtonsCopied(1));
        EXPECT_EQ(str(swapped(l->toastButtonsCopied(0), '0', '2')), str(l->toastButtonsCopied(2)));
        EXPECT_TRUE(l->toastButtonsCopied(2).contains(QLatin1Char('2')));
    }
    EXPECT_EQ(str(catalogue("de")->clipboardCountLabel(1)), "Zwischenablage: 1 Schaltfläche");
    EXPECT_EQ(str(catalogue("de")->clipboardCountLabel(0)), "Zwischenablage: 0 Schaltflächen");
    EXPECT_EQ(str(catalogue("ja")->clipboardCountLabel(1)), "クリップボード: 1 個のボタン");
    EXPECT_EQ(str(catalogue("en")->charactersCount(-1)), "-1 characters");
}

TEST(Localization, LookupByLanguageScriptAndRegion)
{
    struct Case
    {
        AppLocale locale;
        const char* localeName;
        const char* cancel;
    };
    const Case cases[] = {
        {locale("de"), "de", "Abbrechen"},
        {locale("de", "", "AT"), "de", "Abbrechen"},
        {locale("en"), "en", "Cancel"},
        {locale("en", "Latn", "GB"), "en", "Cancel"},
        {locale("ja", "", "JP"), "ja", "キャンセル"},
        {locale("zh"), "zh", "取消"},
        {locale("zh", "Hans", "CN"), "zh", "取消"},
        // A region alone never picks the traditional catalogue.
        {locale("zh", "", "TW"), "zh", "取消"},
        {locale("zh", "", "HK"), "zh", "取消"},
        {locale("zh", "Hant"), "zh_Hant", "取消"},
        {locale("zh", "Hant", "TW"), "zh_Hant", "取消"},
    };
    for (const Case& c : cases) {
        const AppLocalizationsPtr l = qb::lookupAppLocalizations(c.locale);
        EXPECT_EQ(str(l->localeName()), c.localeName) << str(c.locale.name());
        EXPECT_EQ(str(l->actionCancel()), c.cancel) << str(c.locale.name());
    }
    EXPECT_EQ(str(qb::lookupAppLocalizations(locale("zh", "", "TW"))->actionClose()), "关闭");
    EXPECT_EQ(str(qb::lookupAppLocalizations(locale("zh", "Hant"))->actionClose()), "關閉");
}

TEST(Localization, LookupOfUnsupportedLanguageFails)
{
    for (const auto& [unsupported, name] :
         {std::pair{locale("fr"), "fr"}, std::pair{locale("fr", "Latn", "CA"), "fr_Latn_CA"},
          std::pair{locale("pt", "", "BR"), "pt_BR"}}) {
        try {
            qb::lookupAppLocalizations(unsupported);
            ADD_FAILURE() << "no error for " << name;
        } catch (const qb::Error& e) {
            const std::string expected =
                std::string("AppLocalizations.delegate failed to load unsupported locale \"") + name + "\". ";
            EXPECT_EQ(str(e.message()).substr(0, expected.size()), expected);
            EXPECT_GT(e.message().size(), static_cast<qsizetype>(expected.size()) + 10);
        }
    }
}

TEST(Localization, DelegateAndSupportedLocales)
{
    const qb::AppLocalizationsDelegate& delegate = AppLocalizations::delegate;
    for (const AppLocale& supported : {locale("de"), locale("en", "", "US"), locale("ja"),
                                       locale("zh", "Hant", "TW"), locale("zh", "Latn")})
        EXPECT_TRUE(delegate.isSupported(supported)) << str(supported.name());
    for (const AppLocale& unsupported : {locale("fr"), locale("ko", "", "KR"), locale("")})
        EXPECT_FALSE(delegate.isSupported(unsupported)) << str(unsupported.name());
    EXPECT_FALSE(delegate.shouldReload(delegate));

    QFuture<AppLocalizationsPtr> loaded = delegate.load(locale("zh", "Hant"));
    EXPECT_TRUE(loaded.isFinished());
    EXPECT_EQ(str(loaded.result()->localeName()), "zh_Hant");

    QFuture<AppLocalizationsPtr> failed = delegate.load(locale("fr"));
    EXPECT_TRUE(failed.isFinished());
    EXPECT_THROW(failed.result(), qb::Error);

    QStringList names;
    for (const AppLocale& supported : AppLocalizations::supportedLocales())
        names << supported.name();
    EXPECT_EQ(str(names.join(QLatin1Char(' '))), "de en ja zh zh_Hant");
}

TEST(Localization, LocaleTags)
{
    struct Case
    {
        const char* tag;
        const char* name;
    };
    const Case cases[] = {
        {"de", "de"},
        {"de-DE", "de_DE"},
        {"de_DE.UTF-8", "de_DE"},
        {"de_DE@euro", "de_DE"},
        {"zh-Hant-TW", "zh_Hant_TW"},
        {"zh_hant", "zh_Hant"},
        {"ZH-tw", "zh_TW"},
        {"es-419", "es_419"},
        {"en-US-posix", "en_US"},
        {"sr-Latn", "sr_Latn"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(str(AppLocale::fromTag(QString::fromUtf8(c.tag)).name()), c.name) << c.tag;
}

TEST(Localization, SystemLanguagesAgainstSupportedLocales)
{
    struct Case
    {
        QStringList preferred;
        const char* resolved;
    };
    const Case cases[] = {
        {{}, "de"},
        {{"fr-FR"}, "de"},
        {{"fr-FR", "fr"}, "de"},
        {{"en-US", "en"}, "en"},
        {{"en-GB", "de"}, "en"},
        {{"fr", "ja-JP"}, "ja"},
        {{"de-AT", "zh-Hant"}, "de"},
        {{"zh-Hant-TW", "zh-TW"}, "zh_Hant"},
        {{"zh-Hans-CN", "zh-CN"}, "zh"},
        {{"zh-TW"}, "zh"},
        // As Qt lists a Taiwanese or Austrian system.
        {{"zh-TW", "zh-Hant-TW"}, "zh_Hant"},
        {{"de-Latn-AT", "de-AT"}, "de"},
        {{"ja-Jpan-JP", "ja-JP", "ja"}, "ja"},
        // A later entry of the same language may still name the script.
        {{"zh-TW", "zh-Hant"}, "zh_Hant"},
        {{"zh", "zh-Hant"}, "zh"},
        {{"C"}, "de"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(str(qb::resolveLocale(c.preferred).name()), c.resolved) << str(c.preferred.join(u','));
}

TEST(Localization, ScopeChangesOnlyWithTheLocale)
{
    qb::LocalizationScope scope;
    int changes = 0;
    QObject::connect(&scope, &qb::LocalizationScope::changed, [&changes] { ++changes; });
    scope.setSystemLanguages({QStringLiteral("fr-FR")});
    EXPECT_EQ(str(scope.current().localeName()), "de");
    EXPECT_EQ(str(scope.current().settingsLanguageLabel()), "Sprache");
    const int afterSystem = changes;

    scope.setLocale(AppLocale::fromTag(QStringLiteral("zh_Hant")));
    EXPECT_EQ(str(scope.current().localeName()), "zh_Hant");
    EXPECT_EQ(changes, afterSystem + 1);

    // The same language again: no new catalogue, no rebuild.
    const AppLocalizationsPtr before = scope.currentShared();
    scope.setLocale(AppLocale::fromTag(QStringLiteral("zh-Hant")));
    EXPECT_EQ(scope.currentShared(), before);
    EXPECT_EQ(changes, afterSystem + 1);

    // A stored code that is not offered falls back to German instead of failing.
    scope.setLocale(AppLocale::fromTag(QStringLiteral("fr")));
    EXPECT_EQ(str(scope.current().localeName()), "de");

    scope.setLocale(locale("ja"));
    scope.setLocale(std::nullopt);
    EXPECT_EQ(str(scope.current().localeName()), "de");
    scope.setSystemLanguages({QStringLiteral("en-US")});
    EXPECT_EQ(str(scope.current().localeName()), "en");
    EXPECT_EQ(changes, afterSystem + 5);
}

TEST(Localization, OfReadsTheApplicationScope)
{
    qb::LocalizationScope& scope = qb::LocalizationScope::instance();
    scope.setLocale(locale("ja"));
    EXPECT_EQ(str(AppLocalizations::of().localeName()), "ja");
    EXPECT_EQ(&AppLocalizations::of(), &scope.current());
    scope.setLocale(locale("en"));
    EXPECT_EQ(str(AppLocalizations::of().actionCancel()), "Cancel");
}

TEST(Localization, ToolkitLabelsFollowTheLanguage)
{
    if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_de.qm")))
        GTEST_SKIP() << "Qt's translations are not installed";
    {
        qb::LocalizationScope scope;
        scope.setLocale(locale("de"));
        EXPECT_EQ(str(QCoreApplication::translate("QPlatformTheme", "Cancel")), "Abbrechen");
        scope.setLocale(locale("en"));
        EXPECT_EQ(str(QCoreApplication::translate("QPlatformTheme", "Cancel")), "Cancel");
        scope.setLocale(locale("de"));
    }
    // A scope that goes away takes its translation with it.
    EXPECT_EQ(str(QCoreApplication::translate("QPlatformTheme", "Cancel")), "Cancel");
}
