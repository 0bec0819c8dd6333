<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
    <context>
        <name>DeviceListViewModelBridge</name>
        <message>
            <source>请先选择设备</source>
            <translation>Please select a device first</translation>
        </message>
        <message>
            <source>脚本文件读取失败</source>
            <translation>The script file could not be read</translation>
        </message>
        <message>
            <source>脚本第 %1 行过长（超过 %2 个字符），未下发任何命令</source>
            <translation>Script line %1 is too long (over %2 characters); no command was sent</translation>
        </message>
        <message>
            <source>脚本中没有可执行的命令</source>
            <translation>The script has no command to run</translation>
        </message>
        <message>
            <source>脚本已下发 %1 条命令</source>
            <translation>Script sent: %1 commands</translation>
        </message>
        <message>
            <source>部分设备未安装脚本引擎，请先点“安装脚本引擎”(%1/%2)</source>
            <translation>The script engine is missing on some devices; click "Install script engine" first (%1/%2)</translation>
        </message>
        <message>
            <source>JS 脚本已下发到设备 Auto.js 引擎执行</source>
            <translation>JS script sent to the Auto.js engine on the devices</translation>
        </message>
        <message>
            <source>脚本引擎文件缺失: VarelMirror.apk</source>
            <translation>Script engine file missing: VarelMirror.apk</translation>
        </message>
        <message>
            <source>脚本引擎已安装到 %1 台设备</source>
            <translation>Script engine installed on %1 devices</translation>
        </message>
        <message>
            <source>脚本引擎安装失败 %1/%2 台：%3</source>
            <translation>Script engine install failed on %1/%2 devices: %3</translation>
        </message>
        <message>
            <source>脚本引擎安装中，请稍候（首次安装较慢）</source>
            <translation>Installing the script engine, please wait (the first install is slow)</translation>
        </message>
        <message>
            <source>脚本引擎授权命令已下发</source>
            <translation>Script engine permission commands sent</translation>
        </message>
        <message>
            <source>脚本引擎服务已启动</source>
            <translation>Script engine service started</translation>
        </message>
        <message>
            <source>脚本引擎卸载命令已下发</source>
            <translation>Script engine uninstall command sent</translation>
        </message>
        <message>
            <source>已停止选中设备上的所有脚本</source>
            <translation>All scripts on the selected devices stopped</translation>
        </message>
        <message>
            <source>已启用 ADB 键盘</source>
            <translation>ADB keyboard enabled</translation>
        </message>
        <message>
            <source>已禁用 ADB 键盘</source>
            <translation>ADB keyboard disabled</translation>
        </message>
        <message>
            <source>已将 ADB 键盘设为默认</source>
            <translation>ADB keyboard set as default</translation>
        </message>
        <message>
            <source>已启用Varel输入法</source>
            <translation>Varel input method enabled</translation>
        </message>
        <message>
            <source>已禁用Varel输入法</source>
            <translation>Varel input method disabled</translation>
        </message>
        <message>
            <source>已将Varel输入法设为默认</source>
            <translation>Varel input method set as default</translation>
        </message>
        <message>
            <source>分辨率设置已下发</source>
            <translation>Resolution setting sent</translation>
        </message>
        <message>
            <source>投屏方向已设置</source>
            <translation>Mirror orientation set</translation>
        </message>
        <message>
            <source>未找到对应编号的壁纸文件</source>
            <translation>No wallpaper file with this number was found</translation>
        </message>
        <message>
            <source>壁纸已推送，请在设备上设置</source>
            <translation>Wallpaper pushed; set it on the device</translation>
        </message>
        <message>
            <source>已清除选中设备的定时任务</source>
            <translation>Timed tasks of the selected devices cleared</translation>
        </message>
        <message>
            <source>已清除 %1 台历史设备</source>
            <translation>%1 history devices removed</translation>
        </message>
    </context>
    <context>
        <name>QObject</name>
        <message>
            <source>没有选中设备</source>
            <translation>No phone selected</translation>
        </message>
        <message>
            <source>无法创建文件夹：%1</source>
            <translation>Cannot create the folder: %1</translation>
        </message>
    </context>
    <context>
        <name>SettingWindow</name>
        <message>
            <source>原画</source>
            <translation>Original</translation>
        </message>
    </context>
    <context>
        <name>files::FileManagerViewModel</name>
        <message>
            <source>无法读取此文件夹</source>
            <translation>This folder cannot be read</translation>
        </message>
        <message>
            <source>没有设备</source>
            <translation>No device</translation>
        </message>
        <message>
            <source>上一个操作仍在进行</source>
            <translation>The previous operation is still running</translation>
        </message>
        <message>
            <source>请先选择文件</source>
            <translation>Please select files first</translation>
        </message>
        <message>
            <source>无法创建本地文件夹：%1</source>
            <translation>Cannot create the local folder: %1</translation>
        </message>
        <message>
            <source>部分内容无法读取</source>
            <translation>Some contents could not be read</translation>
        </message>
        <message>
            <source>本地文件不存在</source>
            <translation>The local file does not exist</translation>
        </message>
        <message>
            <source>手机上已有同名文件</source>
            <translation>The phone already has a file of this name</translation>
        </message>
        <message>
            <source>名称不能为空，也不能含有 /</source>
            <translation>A name cannot be empty or contain /</translation>
        </message>
        <message>
            <source>已有同名的文件或文件夹：%1</source>
            <translation>A file or folder of this name exists: %1</translation>
        </message>
        <message>
            <source>名称没有改变</source>
            <translation>The name did not change</translation>
        </message>
        <message>
            <source>文件不在此文件夹中：%1</source>
            <translation>Not in this folder: %1</translation>
        </message>
        <message>
            <source>部分文件失败：%1</source>
            <translation>Some files failed: %1</translation>
        </message>
        <message>
            <source>已拉取</source>
            <translation>Pulled</translation>
        </message>
    </context>
    <context>
        <name>logs::LogViewModel</name>
        <message>
            <source>正则表达式无效：%1</source>
            <translation>Invalid regular expression: %1</translation>
        </message>
        <message>
            <source>未指定文件</source>
            <translation>No file given</translation>
        </message>
    </context>
    <context>
        <name>recording::RecordingManager</name>
        <message>
            <source>磁盘已满</source>
            <translation>the disk is full</translation>
        </message>
        <message>
            <source>文件夹无法写入</source>
            <translation>the folder cannot be written</translation>
        </message>
        <message>
            <source>文件夹不存在</source>
            <translation>the folder does not exist</translation>
        </message>
        <message>
            <source>录制文件写入出错（%1）</source>
            <translation>the recording could not be written (%1)</translation>
        </message>
        <message>
            <source>开始录制</source>
            <translation>Start recording</translation>
        </message>
        <message>
            <source>停止录制</source>
            <translation>Stop recording</translation>
        </message>
        <message>
            <source>录制已不可用</source>
            <translation>recording is not available</translation>
        </message>
        <message>
            <source>已在录制</source>
            <translation>already recording</translation>
        </message>
        <message>
            <source>未在投屏，无法录制</source>
            <translation>not mirroring, cannot record</translation>
        </message>
        <message>
            <source>无法创建录制文件夹 %1</source>
            <translation>cannot create the recording folder %1</translation>
        </message>
        <message>
            <source>未在录制</source>
            <translation>not recording</translation>
        </message>
        <message>
            <source>无法写入 %1：%2</source>
            <translation>cannot write %1: %2</translation>
        </message>
        <message>
            <source>尚未收到关键帧，文件为空</source>
            <translation>no key frame arrived yet, the file is empty</translation>
        </message>
        <message>
            <source>投屏已结束且未恢复</source>
            <translation>mirroring ended and did not come back</translation>
        </message>
        <message>
            <source>新的录制文件无法写入：%1</source>
            <translation>the next recording file cannot be written: %1</translation>
        </message>
    </context>
</TS>
