#pragma once

// The GBK texts of the results files (their names are program_files.h's).

#include "text/gbk_text_macro.h"

namespace results::results_texts {

// Export: the column headers, in order, and the reason given when a sheet cannot hold the rows.
SITEHARVEST_GBK_TEXT(column_index, u8"序号")
SITEHARVEST_GBK_TEXT(column_site, u8"网址")
SITEHARVEST_GBK_TEXT(column_title, u8"标题")
SITEHARVEST_GBK_TEXT(column_keyword, u8"关键词")
SITEHARVEST_GBK_TEXT(column_page, u8"页码")
SITEHARVEST_GBK_TEXT(column_rank, u8"排名")
SITEHARVEST_GBK_TEXT(column_link, u8"链接")
SITEHARVEST_GBK_TEXT(column_domain, u8"域名")
SITEHARVEST_GBK_TEXT(column_engine, u8"引擎")
// What a site check said, after the row's own columns.
SITEHARVEST_GBK_TEXT(column_status, u8"状态")
SITEHARVEST_GBK_TEXT(column_site_title, u8"网站标题")
SITEHARVEST_GBK_TEXT(column_program, u8"建站程序")
SITEHARVEST_GBK_TEXT(column_icp, u8"备案号")
// The engine of a row that names none: every row before there were several came from it.
SITEHARVEST_GBK_TEXT(default_engine_name, u8"百度")
SITEHARVEST_GBK_TEXT(row_engine_label, u8"引擎：")
SITEHARVEST_GBK_TEXT(too_many_rows_for_sheet, u8"行数超过 Excel 工作表的上限（1048575 行）")

} // namespace results::results_texts
