// jadgen's own lines and help, each one entry of the list: its name, its
// Chinese and its English. "%s" stands for the value that FormatText puts in.
#pragma once

#include <initializer_list>
#include <string>

#include "platform/language.h"

// FormatText fills by position, so the Chinese and the English of an entry need the same number of
// %s with the same meaning in the same order: kBatchSummary given 3, 1, 0 reads "3 written, 1
// skipped, 0 failed". Only the two characters %s are special, so another percent sign is not
// doubled. The list is one macro: each line but the last ends in a backslash, and a // comment
// inside would swallow the entries after it. Commas separate an entry's three arguments unless
// they stand inside quotes; neighbouring literals join into one text, so each help line carries
// its own \n.
#define JADGEN_TEXTS(TEXT)                                                                                   \
    TEXT(kUnknownOption, "未知选项 %s", "unknown option %s")                                                  \
    TEXT(kOptionNeedsValue, "选项 %s 需要一个值", "option %s needs a value")                                  \
    TEXT(kBadLanguage, "--lang 只接受 zh 或 en，而不是 %s", "--lang takes zh or en, not %s")                  \
    TEXT(kOneFolderOnly, "只能给出一个 FOLDER", "only one FOLDER may be given")                               \
    TEXT(kFolderMissing, "缺少 FOLDER", "FOLDER is missing")                                                  \
    TEXT(kSubfolderUnusable,                                                                                 \
         "%s 不是一个独立的文件夹（它的位置上是一个链接或文件，或者无法创建）：没有解压任何文件，也没有写入jad文件", \
         "%s is not a folder of its own (a link or a file stands in its place, or it could not be made): "   \
         "nothing was extracted and no descriptor was written")                                              \
    TEXT(kNothingExtracted, "压缩包中没有可以解压到 %s 的cod文件：没有写入jad文件",                              \
         "the archive held no .cod file to extract into %s: no descriptor was written")                      \
    TEXT(kLibraryNotLoaded, "无法加载 %s；查找过的位置：%s", "%s could not be loaded; looked for %s")           \
    TEXT(kPlacesSeparator, "，然后是 ", ", then ")                                                            \
    TEXT(kCommandsUsage,                                                                                     \
         "\n"                                                                                                \
         "命令：\n"                                                                                          \
         "  generate   写入jad文件（默认命令：jadgen FOLDER 即 jadgen generate FOLDER）\n"                   \
         "  check      列出会让手机拒绝安装该文件夹中程序的问题\n"                                          \
         "  serve      通过 Wi-Fi 把文件夹提供给手机的浏览器\n"                                              \
         "  batch      为一个文件夹下的每个程序写入jad文件，可同时处理多个\n"                                \
         "\n"                                                                                                \
         "名字与命令相同的 FOLDER 写作 ./NAME。jadgen COMMAND --help 显示该命令的选项。\n"                  \
         "\n"                                                                                                \
         "  -h, --help   显示本帮助并退出\n"                                                                 \
         "  --version    显示 jadgen 的版本并退出\n"                                                         \
         "  --lang zh|en 用中文或英文显示（默认按系统的语言设置）\n",                                        \
         "\n"                                                                                                \
         "Commands:\n"                                                                                       \
         "  generate   write the descriptor (the default: jadgen FOLDER is jadgen generate FOLDER)\n"         \
         "  check      print what would make the handheld refuse the folder's application\n"                \
         "  serve      serve the folder to the handheld's browser over Wi-Fi\n"                             \
         "  batch      write the descriptor of every application under a folder, several at once\n"       \
         "\n"                                                                                                \
         "A FOLDER named like a command is written ./NAME. jadgen COMMAND --help shows\n"                    \
         "the command's own options.\n"                                                                      \
         "\n"                                                                                                \
         "  -h, --help   show this help and exit\n"                                                          \
         "  --version    show jadgen's version and exit\n"                                                   \
         "  --lang zh|en speak Chinese or English (by default as the system's language settings say)\n")     \
    TEXT(kGenerateUsage,                                                                                     \
         "用法：jadgen [generate] [选项]... FOLDER\n"                                                        \
         "为 FOLDER 中的 .cod 文件写入 JAD 描述文件，与在 Moltravik 对话框中选择 FOLDER\n"                   \
         "并按下\"生成Jad\"的结果相同。\n"                                                                   \
         "\n"                                                                                                \
         "每个选项代表按下按钮之前在对应输入框中键入的文字：\n"                                              \
         "  --name TEXT          软件名称（由第一个 .cod 文件名得出）\n"                                     \
         "  --app-version TEXT   软件版本号（1.0）\n"                                                        \
         "  --description TEXT   软件说明（Moltravik）\n"                                                    \
         "  --vendor TEXT        供应商（Moltravik）\n"                                                      \
         "\n"                                                                                                \
         "对话框之外的选项：\n"                                                                              \
         "  --from-cod           软件名称、版本号、依赖和创建时间取自模块本身\n"                             \
         "                       （键入的 --name 或 --app-version 优先）\n"                                 \
         "  --sha1               在每个大小行后加上 RIM-COD-SHA1 行\n"                                       \
         "\n"                                                                                                \
         "对话框的提示信息每条一行，成功时写到标准输出，其余写到标准错误。\n"                                \
         "退出状态：写入jad文件时为 0，未写入时为 1，用法错误时为 2。\n",                                    \
         "Usage: jadgen [generate] [OPTION]... FOLDER\n"                                                     \
         "Write the JAD descriptor for the .cod files in FOLDER, as the Moltravik dialog\n"                  \
         "does when FOLDER is chosen and \"Generate Jad\" is pressed.\n"                                        \
         "\n"                                                                                                \
         "Each option stands for text typed into its box before the button is pressed:\n"                    \
         "  --name TEXT          software name (proposed from the first .cod file name)\n"                   \
         "  --app-version TEXT   software version (1.0)\n"                                                   \
         "  --description TEXT   software description (Moltravik)\n"                                         \
         "  --vendor TEXT        vendor (Moltravik)\n"                                                       \
         "\n"                                                                                                \
         "Beyond the dialog:\n"                                                                              \
         "  --from-cod           take the name, version, dependencies and creation time\n"                  \
         "                       from the modules themselves (a typed --name or\n"                          \
         "                       --app-version wins)\n"                                                     \
         "  --sha1               add a RIM-COD-SHA1 line after each size\n"                                 \
         "\n"                                                                                                \
         "The dialog's messages go to standard output (success) and standard error\n"                        \
         "(everything else), one a line. Exit status: 0 when the descriptor was\n"                           \
         "written, 1 when it was not, 2 for a usage error.\n")                                               \
    TEXT(kCheckUsage,                                                                                        \
         "用法：jadgen check FOLDER\n"                                                                       \
         "列出 FOLDER 中会让手机拒绝安装或装错程序的问题，每条一行，形如\"文件: 说明\"，\n"                 \
         "按列表顺序：含有多个句点的文件名，不是模块的文件，不按 1、2、3… 排列的兄弟\n"                     \
         "编号，自身名称与文件名不同的模块，与解压出的兄弟文件并存的打包文件，同一文件夹\n"                 \
         "中的两个程序，以及 URL、大小或散列值与文件不符的描述文件。不写入任何文件。\n"                     \
         "退出状态：没有发现问题时为 0，发现问题时为 1，用法错误时为 2。\n",                                \
         "Usage: jadgen check FOLDER\n"                                                                      \
         "Print what in FOLDER would make the handheld refuse or mis-install the\n"                          \
         "application, one finding a line as \"FILE: text\", in listing order: names with\n"                \
         "more than one period, files that are no module, sibling numbers that do not run\n"                 \
         "1, 2, 3..., modules whose own name differs from their file's, a packed archive\n"                  \
         "beside its extracted siblings, two applications in one folder, and descriptors\n"                  \
         "whose URLs, sizes or hashes do not match the files. Nothing is written.\n"                         \
         "Exit status: 0 when nothing is found, 1 when something is, 2 for a usage error.\n")                \
    TEXT(kCheckTakesOneFolder, "check 只接受一个 FOLDER", "check takes one FOLDER")                            \
    TEXT(kCannotReadFolder, "无法读取文件夹 %s", "cannot read the folder %s")                                  \
    TEXT(kArchiveUnreadable, "无法解压压缩包中的成员来检查（UNZDLL.DLL 在 jadgen 旁边吗？）",                  \
         "the archive's members cannot be extracted to be checked (is UNZDLL.DLL beside jadgen?)")                                                                                                             \
    TEXT(kBatchUsage,                                                                                        \
         "用法：jadgen batch [选项]... ROOT\n"                                                               \
         "为 ROOT 下的每个程序写入 JAD 描述文件：每个含有 .cod 文件的文件夹算一个程序，\n"                    \
         "写法与 jadgen FOLDER 相同。不跟随链接；打包文件解压出的子文件夹属于它所在的文件夹。\n"             \
         "\n"                                                                                                \
         "  -j, --jobs N         同时处理 N 个程序（默认为处理器的个数）\n"                                   \
         "  --from-cod           软件名称、版本号、依赖和创建时间取自模块本身\n"                             \
         "  --sha1               在每个大小行后加上 RIM-COD-SHA1 行\n"                                       \
         "  --overwrite          重新写入已有的jad文件（否则跳过该程序）\n"                                  \
         "  --report FILE        把每个程序的 JSON 记录写入 FILE\n"                                          \
         "\n"                                                                                                \
         "每条提示信息单独一行，前面是它所属文件夹的路径；最后在标准输出写出\n"                              \
         "\"写入 N 个，跳过 N 个，失败 N 个\"。在终端上，标准错误显示一行进度。Ctrl-C 让正在\n"              \
         "处理的程序完成，不再开始别的程序。退出状态：没有失败时为 0，有程序失败、有文件夹\n"               \
         "无法读取或被 Ctrl-C 停止时为 1，用法错误时为 2。\n",                                               \
         "Usage: jadgen batch [OPTION]... ROOT\n"                                                            \
         "Write the JAD descriptor of every application under ROOT: each folder that\n"                      \
         "holds .cod files, as jadgen FOLDER writes it. Links are not followed; the\n"                       \
         "subfolder that a packed archive is expanded into belongs to its folder.\n"                         \
         "\n"                                                                                                \
         "  -j, --jobs N         N applications at once (the number of processors)\n"                        \
         "  --from-cod           take the name, version, dependencies and creation time\n"                   \
         "                       from the modules themselves\n"                                              \
         "  --sha1               add a RIM-COD-SHA1 line after each size\n"                                  \
         "  --overwrite          write a descriptor that is there already anew (else the\n"                  \
         "                       application is skipped)\n"                                                  \
         "  --report FILE        write a JSON record of every application to FILE\n"                         \
         "\n"                                                                                                \
         "Each message goes on a line of its own after its folder's path; at the end,\n"                     \
         "\"N written, N skipped, N failed\" on standard output. On a terminal a progress\n"                 \
         "line shows on standard error. Ctrl-C lets the applications under way end and\n"                    \
         "starts no other. Exit status: 0 when none failed, 1 when one failed, could\n"                      \
         "not be looked at, or Ctrl-C stopped the run, 2 for a usage error.\n")                              \
    TEXT(kOneRootOnly, "只能给出一个 ROOT", "only one ROOT may be given")                                     \
    TEXT(kRootMissing, "缺少 ROOT", "ROOT is missing")                                                        \
    TEXT(kBadJobs, "--jobs 只接受 1 到 %s 之间的整数", "--jobs takes a whole number from 1 to %s")            \
    TEXT(kReportUnplaceable, "--report %s：无法在那里创建文件", "--report %s: no file can be made there")     \
    TEXT(kRootNotFolder, "%s 无法作为文件夹打开", "%s cannot be opened as a folder")                          \
    TEXT(kFolderNotSearched, "无法读取 %s：没有在其中查找程序",                                               \
         "%s cannot be read: no application in it was looked for")                                          \
    TEXT(kApplicationUnreachable, "%s 已不再是集合中的文件夹（它或它上面的某个文件夹已被换成链接或已不存在），没有处理",  \
         "%s is no longer a folder of the collection (it, or a folder above it, is now a link or gone): left alone") \
    TEXT(kDescriptorKept, "%s 已经存在，保持原样（--overwrite 会重新写入）",                                  \
         "%s is there already and was left as it is (--overwrite writes it anew)")                           \
    TEXT(kNoThread, "无法启动任何线程", "no thread could be started")                                         \
    TEXT(kStoppedByInterrupt, "被 Ctrl-C 停止；%s 个程序没有开始",                                            \
         "stopped by Ctrl-C; %s applications were not started")                                              \
    TEXT(kReportNotWritten, "无法把报告写入 %s", "the report could not be written to %s")                     \
    TEXT(kBatchSummary, "写入 %s 个，跳过 %s 个，失败 %s 个", "%s written, %s skipped, %s failed")            \
    TEXT(kBatchProgress, "%s/%s 个程序，失败 %s 个，每秒 %s 个", "%s/%s applications, %s failed, %s/s")       \
    TEXT(kBatchTimeLeft, "，约剩 %s 秒", ", about %s s left")                                                 \
    TEXT(kWorkerEnded, "处理这个程序的工作进程在给出结果之前就结束了，程序可能没有处理完",                    \
         "the worker process ended before it had made this application, which may be left unfinished")      \
    TEXT(kNoWorker, "无法启动工作进程：程序改在本进程中处理，每次只解压一个",                                 \
         "no worker process could be started: the applications are made in this process, one extraction "   \
         "at a time")

namespace jadgen_texts {

// Turns one entry into one constant; kRootMissing becomes an inline constexpr platform::Text
// holding "缺少 ROOT" and "ROOT is missing". The semicolon is here, so the entries carry none.
// Inline lets every source file that includes this header share a single definition without link
// errors, and constexpr has the text ready before any code runs, whatever the order in which other
// globals are set up. The Chinese must stay first, in the list as in the braces: both are plain
// string literals, so a swap would still compile and show the wrong language.
#define JADGEN_DEFINE_TEXT(name, chinese, english) inline constexpr platform::Text name = {chinese, english};
// Hands the defining macro to the list by its bare name; the preprocessor puts it in the place of
// TEXT and then expands it once for each entry. This has to stand inside the namespace, so that
// the constants land there, and before the #undef, after which the name would no longer expand. A
// name entered twice in the list fails to compile here as a redefinition, and since the whole list
// unfolds on this one line, an error in any entry's definition is reported against it.
// JADGEN_TEXTS itself stays defined, so an including file can unfold the same list with another
// macro of three arguments.
JADGEN_TEXTS(JADGEN_DEFINE_TEXT)
#undef JADGEN_DEFINE_TEXT

}  // namespace jadgen_texts

// The text in the language of this run, each "%s" replaced by the next value.
std::string FormatText(const platform::Text& format, std::initializer_list<std::string> values);
