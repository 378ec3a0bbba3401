#pragma once
// 升级 (menu 系统维护) and 升级程序 (menu 帮助): brings the open database to this program's
// schema, makes sure the picture folders bookpic/x and bookpic/c exist, and says
// "升级成功！" when everything stands, or names what could not be done.

class QWidget;

void N177Click(QWidget* parent = nullptr);
