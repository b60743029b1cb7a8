#pragma once
// The window's fixed texts, in UTF-8, shared by every front end.

#include <string_view>

namespace quennow {

// The application's title: the caption of the notice and error boxes and the
// text of the taskbar button. The main window has a caption of its own.
inline constexpr std::string_view kApplicationTitle = "Quennow";
// The main window's caption; the trailing blank is part of it.
inline constexpr std::string_view kWindowCaption = "QuennowV1.0 ";

// Notices of the start button and the delete button.
inline constexpr std::string_view kRunFinishedNotice = "已转换替换完毕";
inline constexpr std::string_view kEmptyListNotice = "请导入文件";
inline constexpr std::string_view kNothingSelectedNotice = "请选择要删除的文件";
// After a drop of folders, when a part of them stays out of the list: the
// count, then each reason with its count ("隐藏 2 项"), joined by "，".
inline constexpr std::string_view kLeftOutNoticeStart = "文件夹中有 ";
inline constexpr std::string_view kLeftOutNoticeMiddle = " 项未加入列表：";
inline constexpr std::string_view kLeftOutHidden = "隐藏的文件或文件夹";
inline constexpr std::string_view kLeftOutVersionControl = "版本控制文件夹";
inline constexpr std::string_view kLeftOutIgnored = "被 .gitignore 等忽略规则排除";
inline constexpr std::string_view kLeftOutLink = "链接";
inline constexpr std::string_view kLeftOutNotRegular = "非普通文件";
inline constexpr std::string_view kLeftOutBackup = "备份文件";
inline constexpr std::string_view kLeftOutNotText = "非文本文件";
// Asked by 开始转换 when rows are "OK" already, under the clear question's
// caption, with the count between the two parts.
inline constexpr std::string_view kRerunQuestionStart = "列表中有 ";
inline constexpr std::string_view kRerunQuestionEnd = " 个文件已转换过（OK），再转换一次会在结果上再替换。要全部再转换一次吗？";
// Asked by Esc or closing the window during a run, under the clear
// question's caption.
inline constexpr std::string_view kStopQuestion = "正在转换，要停止吗？";
// The clear button's question and the caption of its box.
inline constexpr std::string_view kClearQuestion = "确定要清空列表？？";
inline constexpr std::string_view kClearQuestionCaption = "转换替换";

// The file list's menu, and the box after its 还原: the files that could not
// be restored after the first clause, the count of those that were between
// the other two.
inline constexpr std::string_view kRestoreItem = "还原";
inline constexpr std::string_view kOpenFolderItem = "打开所在文件夹";
inline constexpr std::string_view kRemoveItem = "从列表中删除";
inline constexpr std::string_view kRestoreFailedClause = "无法还原：";
inline constexpr std::string_view kRestoredStart = "已还原 ";
inline constexpr std::string_view kRestoredEnd = " 个文件";

// The controls' texts.
inline constexpr std::string_view kSearchLabel = "原字符：";
inline constexpr std::string_view kReplacementLabel = "替换后字符：";
inline constexpr std::string_view kFormatLabel = "导出格式：";
inline constexpr std::string_view kImportButton = "导入";
inline constexpr std::string_view kDeleteButton = "删除";
inline constexpr std::string_view kClearButton = "清空";
inline constexpr std::string_view kStartButton = "开始转换";
inline constexpr std::string_view kPathColumn = "文件路径";
inline constexpr std::string_view kStatusColumn = "状态";
// The export formats, in the order of their ExportFormat values.
inline constexpr std::string_view kExportFormatItems[] = {"原有格式", "全部导出GBK", "全部导出UTF-8"};
// The second item's start, before the name of a code page other than 936.
inline constexpr std::string_view kExportFormatPrefix = "全部导出";

}  // namespace quennow
