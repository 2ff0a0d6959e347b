#pragma once

// The GBK texts of the result-list tools and the notes window.

#include <string>

#include "results/program_files.h"
#include "text/gbk_text_macro.h"

namespace app::tool_texts {

// Save
SITEHARVEST_GBK_TEXT(information_caption, u8"信息：")
SITEHARVEST_GBK_TEXT(save_succeeded, u8"保存成功")
SITEHARVEST_GBK_TEXT(save_failed, u8"保存失败，文件无法写入：")

// NotesWindow
SITEHARVEST_GBK_TEXT(notes_heading, u8"说明:")
SITEHARVEST_GBK_TEXT(notes_description,
                     u8"\r\n本软件主要是根据关键字采集相关百度网址,它具有如下特点:\r\n\r\n \r\n\r\n"
                     u8"1.可根据主关键字自动生成长尾关键词,程序默认根据长尾关键字进行采集,提高效率.\r\n\r\n \r\n\r\n"
                     u8"2.多线程采集,速度更快,可自定义线程数.\r\n\r\n \r\n\r\n"
                     u8"3.自动过滤已定义好的域名,以提高后续工作效率,可去重复,可一键保存\r\n")
SITEHARVEST_GBK_TEXT(tutorial_button, u8"使 用 教 程")
SITEHARVEST_GBK_TEXT(subscribe_button, u8"订阅邮件免费获得商业软件内测资格")
// "排除网址.txt 和搜索结果保存在："
inline std::string program_folder_tip() {
    namespace files = results::program_files;
    return files::exclusion() + text::gbk_from_utf8(u8" 和") + files::results_stem() +
           text::gbk_from_utf8(u8"保存在：");
}

// Start-up, when the data folder cannot be created.
// "无法创建数据文件夹，排除网址.txt 无法读取，搜索结果无法保存："
inline std::string program_folder_unusable() {
    namespace files = results::program_files;
    return text::gbk_from_utf8(u8"无法创建数据文件夹，") + files::exclusion() + text::gbk_from_utf8(u8" 无法读取，") +
           files::results_stem() + text::gbk_from_utf8(u8"无法保存：");
}

// Closing the window with rows not saved: close_question_prefix, the row count, close_question_suffix.
SITEHARVEST_GBK_TEXT(close_question_prefix, u8"还有")
SITEHARVEST_GBK_TEXT(close_question_suffix, u8"个网址没有保存，是否保存？")
// Start-up, when another copy of the program keeps the journal of this folder.
inline std::string rows_unprotected() {
    return text::gbk_from_utf8(u8"本程序已在此文件夹中运行，本窗口采集的网址不会记入") +
           results::program_files::journal() + text::gbk_from_utf8(u8"，程序意外退出时会丢失，请及时保存。");
}

} // namespace app::tool_texts
