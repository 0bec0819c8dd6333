<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>main</name>
    <message>
        <source>Please select device first</source>
        <translation>请先选择设备</translation>
    </message>
    <message>
        <source>Operation completed</source>
        <translation>操作完成</translation>
    </message>
    <message>
        <source>Screenshot saved</source>
        <translation>截图已保存</translation>
    </message>
    <message>
        <source>Send success</source>
        <translation>发送成功</translation>
    </message>
    <message>
        <source>Connecting to ADB service: </source>
        <translation>正在连接 ADB 服务：</translation>
    </message>
    <message>
        <source>Name changed to: %1</source>
        <translation>名称已改为：%1</translation>
    </message>
    <message>
        <source>Modify name</source>
        <translation>修改名称</translation>
    </message>
    <message>
        <source>Modify number</source>
        <translation>修改编号</translation>
    </message>
    <message>
        <source>Add group</source>
        <translation>添加分组</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Confirm delete</source>
        <translation>确认删除</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>开始</translation>
    </message>
    <message>
        <source>Script manage</source>
        <translation>脚本管理</translation>
    </message>
    <message>
        <source>Stop all scripts</source>
        <translation>停止所有脚本</translation>
    </message>
    <message>
        <source>Stop all Adb scripts and Auto.js scripts on selected devices</source>
        <translation>停止所选设备上的所有 Adb 脚本和 Auto.js 脚本</translation>
    </message>
    <message>
        <source>Install JS engine (Auto.js)</source>
        <translation>安装 JS 引擎（Auto.js）</translation>
    </message>
    <message>
        <source>Window mode changed, please reopen windows</source>
        <translation>窗口模式已更改，请重新打开窗口</translation>
    </message>
    <message>
        <source>Opening WeChat</source>
        <translation>正在打开微信</translation>
    </message>
    <message>
        <source>Opening Douyin</source>
        <translation>正在打开抖音</translation>
    </message>
    <message>
        <source>Opening Xiaohongshu</source>
        <translation>正在打开小红书</translation>
    </message>
    <message>
        <source>Opening Xianyu</source>
        <translation>正在打开闲鱼</translation>
    </message>
    <message>
        <source>Opening Varel Pelo</source>
        <translation>正在打开 Varel Pelo</translation>
    </message>
    <message>
        <source>Opening Varel Brantoke</source>
        <translation>正在打开 Varel Brantoke</translation>
    </message>
    <message>
        <source>Help documentation</source>
        <translation>帮助文档</translation>
    </message>
    <message>
        <source>QQ group</source>
        <translation>QQ 群</translation>
    </message>
    <message>
        <source>Mirror automation script designer</source>
        <translation>投屏自动化脚本设计器</translation>
    </message>
    <message>
        <source>Mirror AI automation</source>
        <translation>投屏 AI 自动化</translation>
    </message>
</context>
</TS>
