<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>AdbCommandMenu</name>
    <message>
        <source>Opening Douyin</source>
        <translation>正在打开抖音</translation>
    </message>
    <message>
        <source>Opening Xiaohongshu</source>
        <translation>正在打开小红书</translation>
    </message>
    <message>
        <source>Opening WeChat</source>
        <translation>正在打开微信</translation>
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
        <source>Opening browser</source>
        <translation>正在打开浏览器</translation>
    </message>
    <message>
        <source>Screenshot saved</source>
        <translation>截图已保存</translation>
    </message>
</context>
<context>
    <name>AdbServerMenu</name>
    <message>
        <source>Start</source>
        <translation>开始</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>重启</translation>
    </message>
    <message>
        <source>Cmd</source>
        <translation>命令行</translation>
    </message>
    <message>
        <source>Shell</source>
        <translation>终端</translation>
    </message>
    <message>
        <source>Lan server</source>
        <translation>局域网服务</translation>
    </message>
</context>
<context>
    <name>AdbServersBridge</name>
    <message>
        <source>Enter a host name or an IPv4 address</source>
        <translation>请输入主机名或 IPv4 地址</translation>
    </message>
    <message>
        <source>The port is a number from 1 to 65535</source>
        <translation>端口须为 1 到 65535 之间的数字</translation>
    </message>
    <message>
        <source>This is the local adb server, which is always listed</source>
        <translation>这是本机的 ADB 服务器，它始终在列表中</translation>
    </message>
    <message>
        <source>This server is already in the list</source>
        <translation>该服务器已在列表中</translation>
    </message>
    <message>
        <source>The local adb server cannot be changed</source>
        <translation>本机的 ADB 服务器不能修改</translation>
    </message>
    <message>
        <source>The local adb server cannot be removed</source>
        <translation>本机的 ADB 服务器不能移除</translation>
    </message>
</context>
<context>
    <name>AdbServersSection</name>
    <message>
        <source>answering</source>
        <translation>可连接</translation>
    </message>
    <message>
        <source>not reachable</source>
        <translation>无法连接</translation>
    </message>
    <message>
        <source>checking…</source>
        <translation>检查中…</translation>
    </message>
    <message>
        <source>Adb servers</source>
        <translation>ADB 服务器</translation>
    </message>
    <message>
        <source>This PC (%1)</source>
        <translation>本机 (%1)</translation>
    </message>
    <message>
        <source>phones: %1</source>
        <translation>手机：%1 台</translation>
    </message>
    <message>
        <source>The local adb server; phones on USB or connected here</source>
        <translation>本机的 ADB 服务器：USB 手机及在本机连接的手机</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>编辑</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>移除</translation>
    </message>
    <message>
        <source>Change server</source>
        <translation>修改服务器</translation>
    </message>
    <message>
        <source>Add a server</source>
        <translation>添加服务器</translation>
    </message>
    <message>
        <source>On the other PC run: adb -a -P 5037 nodaemon server</source>
        <translation>在另一台电脑上运行：adb -a -P 5037 nodaemon server</translation>
    </message>
    <message>
        <source>host or IP</source>
        <translation>主机名或 IP</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>添加</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>AddShellPopup</name>
    <message>
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <source>Command</source>
        <translation>命令</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>AppManageMenu</name>
    <message>
        <source>App management</source>
        <translation>应用管理</translation>
    </message>
    <message>
        <source>Open settings</source>
        <translation>打开设置</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>启动</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>Clear data</source>
        <translation>清除数据</translation>
    </message>
    <message>
        <source>Uninstall</source>
        <translation>卸载</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>Connection settings</source>
        <translation>连接设置</translation>
    </message>
    <message>
        <source>Phone Wi-Fi</source>
        <translation>手机 Wi-Fi</translation>
    </message>
    <message>
        <source>Language &amp; input</source>
        <translation>语言和输入法</translation>
    </message>
    <message>
        <source>Accessibility</source>
        <translation>无障碍</translation>
    </message>
    <message>
        <source>App list</source>
        <translation>应用列表</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>刷新</translation>
    </message>
    <message>
        <source>Extract APK</source>
        <translation>提取 APK</translation>
    </message>
</context>
<context>
    <name>ControlManageView</name>
    <message>
        <source>Send file</source>
        <translation>发送文件</translation>
    </message>
    <message>
        <source>Install apk</source>
        <translation>安装 apk</translation>
    </message>
    <message>
        <source>Adb cmd</source>
        <translation>Adb 命令</translation>
    </message>
    <message>
        <source>Scan wifi</source>
        <translation>扫描无线</translation>
    </message>
    <message>
        <source>Fault detect</source>
        <translation>故障检测</translation>
    </message>
    <message>
        <source>Text distribute</source>
        <translation>文本分发</translation>
    </message>
    <message>
        <source>Device group</source>
        <translation>设备分组</translation>
    </message>
    <message>
        <source>Timed task</source>
        <translation>定时任务</translation>
    </message>
    <message>
        <source>Script manage</source>
        <translation>脚本管理</translation>
    </message>
    <message>
        <source>Setting</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>Manage Group</source>
        <translation>分组管理</translation>
    </message>
</context>
<context>
    <name>DeviceGroupWindow</name>
    <message>
        <source>Device group</source>
        <translation>设备分组</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>离线</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>已连接</translation>
    </message>
    <message>
        <source>Unauthorized</source>
        <translation>未授权</translation>
    </message>
    <message>
        <source>Starting</source>
        <translation>启动中</translation>
    </message>
    <message>
        <source>Mirroring</source>
        <translation>投屏中</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>未知</translation>
    </message>
    <message>
        <source>Add group</source>
        <translation>添加分组</translation>
    </message>
    <message>
        <source>Devices list: </source>
        <translation>设备列表: </translation>
    </message>
    <message>
        <source>Unselect all</source>
        <translation>取消全选</translation>
    </message>
    <message>
        <source>Select all</source>
        <translation>全选</translation>
    </message>
    <message>
        <source>Tag group</source>
        <translation>标记分组</translation>
    </message>
    <message>
        <source>Cancel tag</source>
        <translation>取消标记</translation>
    </message>
    <message>
        <source>Group list: </source>
        <translation>分组列表: </translation>
    </message>
</context>
<context>
    <name>DeviceListViewModelBridge</name>
    <message>
        <source>Mirroring started on %1 device(s), %2 failed</source>
        <translation>已在 %1 台设备上开始投屏，%2 台失败</translation>
    </message>
    <message>
        <source>Mirroring stopped on %1 device(s), %2 were not mirroring</source>
        <translation>已在 %1 台设备上停止投屏，%2 台未在投屏</translation>
    </message>
    <message>
        <source>请先选择设备</source>
        <translation>请先选择设备</translation>
    </message>
    <message>
        <source>脚本文件读取失败</source>
        <translation>脚本文件读取失败</translation>
    </message>
    <message>
        <source>脚本第 %1 行过长（超过 %2 个字符），未下发任何命令</source>
        <translation>脚本第 %1 行过长（超过 %2 个字符），未下发任何命令</translation>
    </message>
    <message>
        <source>脚本中没有可执行的命令</source>
        <translation>脚本中没有可执行的命令</translation>
    </message>
    <message>
        <source>脚本已下发 %1 条命令</source>
        <translation>脚本已下发 %1 条命令</translation>
    </message>
    <message>
        <source>部分设备未安装脚本引擎，请先点“安装脚本引擎”(%1/%2)</source>
        <translation>部分设备未安装脚本引擎，请先点“安装脚本引擎”(%1/%2)</translation>
    </message>
    <message>
        <source>JS 脚本已下发到设备 Auto.js 引擎执行</source>
        <translation>JS 脚本已下发到设备 Auto.js 引擎执行</translation>
    </message>
    <message>
        <source>脚本引擎文件缺失: VarelMirror.apk</source>
        <translation>脚本引擎文件缺失: VarelMirror.apk</translation>
    </message>
    <message>
        <source>脚本引擎已安装到 %1 台设备</source>
        <translation>脚本引擎已安装到 %1 台设备</translation>
    </message>
    <message>
        <source>脚本引擎安装失败 %1/%2 台：%3</source>
        <translation>脚本引擎安装失败 %1/%2 台：%3</translation>
    </message>
    <message>
        <source>脚本引擎安装中，请稍候（首次安装较慢）</source>
        <translation>脚本引擎安装中，请稍候（首次安装较慢）</translation>
    </message>
    <message>
        <source>脚本引擎授权命令已下发</source>
        <translation>脚本引擎授权命令已下发</translation>
    </message>
    <message>
        <source>脚本引擎服务已启动</source>
        <translation>脚本引擎服务已启动</translation>
    </message>
    <message>
        <source>脚本引擎卸载命令已下发</source>
        <translation>脚本引擎卸载命令已下发</translation>
    </message>
    <message>
        <source>已停止选中设备上的所有脚本</source>
        <translation>已停止选中设备上的所有脚本</translation>
    </message>
    <message>
        <source>已启用 ADB 键盘</source>
        <translation>已启用 ADB 键盘</translation>
    </message>
    <message>
        <source>已禁用 ADB 键盘</source>
        <translation>已禁用 ADB 键盘</translation>
    </message>
    <message>
        <source>已将 ADB 键盘设为默认</source>
        <translation>已将 ADB 键盘设为默认</translation>
    </message>
    <message>
        <source>已启用Varel输入法</source>
        <translation>已启用Varel输入法</translation>
    </message>
    <message>
        <source>已禁用Varel输入法</source>
        <translation>已禁用Varel输入法</translation>
    </message>
    <message>
        <source>已将Varel输入法设为默认</source>
        <translation>已将Varel输入法设为默认</translation>
    </message>
    <message>
        <source>分辨率设置已下发</source>
        <translation>分辨率设置已下发</translation>
    </message>
    <message>
        <source>投屏方向已设置</source>
        <translation>投屏方向已设置</translation>
    </message>
    <message>
        <source>未找到对应编号的壁纸文件</source>
        <translation>未找到对应编号的壁纸文件</translation>
    </message>
    <message>
        <source>壁纸已推送，请在设备上设置</source>
        <translation>壁纸已推送，请在设备上设置</translation>
    </message>
    <message>
        <source>已清除选中设备的定时任务</source>
        <translation>已清除选中设备的定时任务</translation>
    </message>
    <message>
        <source>已清除 %1 台历史设备</source>
        <translation>已清除 %1 台历史设备</translation>
    </message>
</context>
<context>
    <name>DeviceManager</name>
    <message>
        <source>Start tcpip failed</source>
        <translation>开启 tcpip 失败</translation>
    </message>
    <message>
        <source>no Wi-Fi address</source>
        <translation>没有 Wi-Fi 地址</translation>
    </message>
</context>
<context>
    <name>DeviceMenu</name>
    <message>
        <source>%1: %2 succeeded, %3 failed</source>
        <translation>%1：%2 台成功，%3 台失败</translation>
    </message>
    <message>
        <source>, %1 not reached</source>
        <translation>，%1 台未执行</translation>
    </message>
    <message>
        <source>Start mirror</source>
        <translation>开始投屏</translation>
    </message>
    <message>
        <source>Stop mirror</source>
        <translation>停止投屏</translation>
    </message>
    <message>
        <source>Open single window</source>
        <translation>打开单独窗口</translation>
    </message>
    <message>
        <source>Close single window</source>
        <translation>关闭单独窗口</translation>
    </message>
    <message>
        <source>Varel chat</source>
        <translation>Varel 快聊</translation>
    </message>
    <message>
        <source>Tag group</source>
        <translation>标记分组</translation>
    </message>
    <message>
        <source>%1 device(s) tagged into %2</source>
        <translation>已将 %1 台设备标记到 %2</translation>
    </message>
    <message>
        <source>Clear current group tag</source>
        <translation>清除当前分组标记</translation>
    </message>
    <message>
        <source>Group tag cleared on %1 device(s)</source>
        <translation>已清除 %1 台设备的分组标记</translation>
    </message>
    <message>
        <source>Remove timed tasks</source>
        <translation>移除定时任务</translation>
    </message>
    <message>
        <source>Remove history device</source>
        <translation>移除历史设备</translation>
    </message>
    <message>
        <source>Modify number</source>
        <translation>修改编号</translation>
    </message>
    <message>
        <source>Modify name</source>
        <translation>修改名称</translation>
    </message>
    <message>
        <source>Phone parameters</source>
        <translation>手机参数</translation>
    </message>
    <message>
        <source>Mirror orientation</source>
        <translation>投屏方向</translation>
    </message>
    <message>
        <source>Unlock</source>
        <translation>解锁</translation>
    </message>
    <message>
        <source>Lock 0</source>
        <translation>锁定 0°</translation>
    </message>
    <message>
        <source>Lock 90</source>
        <translation>锁定 90°</translation>
    </message>
    <message>
        <source>Lock 180</source>
        <translation>锁定 180°</translation>
    </message>
    <message>
        <source>Lock 270</source>
        <translation>锁定 270°</translation>
    </message>
    <message>
        <source>Device info</source>
        <translation>设备信息</translation>
    </message>
    <message>
        <source>Varel input method</source>
        <translation>Varel 输入法</translation>
    </message>
    <message>
        <source>Install</source>
        <translation>安装</translation>
    </message>
    <message>
        <source>Enable</source>
        <translation>启用</translation>
    </message>
    <message>
        <source>Set as default</source>
        <translation>设为默认</translation>
    </message>
    <message>
        <source>Disable</source>
        <translation>禁用</translation>
    </message>
    <message>
        <source>Set wallpaper number</source>
        <translation>设置编号壁纸</translation>
    </message>
    <message>
        <source>Stop script</source>
        <translation>停止脚本</translation>
    </message>
    <message>
        <source>Enable Varel input method</source>
        <translation>启用 Varel 输入法</translation>
    </message>
    <message>
        <source>Disable Varel input method</source>
        <translation>禁用 Varel 输入法</translation>
    </message>
    <message>
        <source>Set Varel input method as default</source>
        <translation>将 Varel 输入法设为默认</translation>
    </message>
    <message>
        <source>Enable ADB keyboard</source>
        <translation>启用 ADB 键盘</translation>
    </message>
    <message>
        <source>Disable ADB keyboard</source>
        <translation>禁用 ADB 键盘</translation>
    </message>
    <message>
        <source>Set ADB keyboard as default</source>
        <translation>将 ADB 键盘设为默认</translation>
    </message>
    <message>
        <source>This PC</source>
        <translation>本机</translation>
    </message>
    <message>
        <source>Screen recording</source>
        <translation>屏幕录制</translation>
    </message>
    <message>
        <source>Stop recording this phone</source>
        <translation>停止录制此手机</translation>
    </message>
    <message>
        <source>Record this phone</source>
        <translation>录制此手机</translation>
    </message>
    <message>
        <source>Record selected phones</source>
        <translation>录制选中的手机</translation>
    </message>
    <message>
        <source>Stop recording selected phones</source>
        <translation>停止录制选中的手机</translation>
    </message>
    <message>
        <source>Recording of %1 stopped: %2</source>
        <translation>%1 的录制已停止：%2</translation>
    </message>
</context>
<context>
    <name>DeviceTile</name>
    <message>
        <source>Host</source>
        <translation>主控</translation>
    </message>
    <message>
        <source>Client</source>
        <translation>被控</translation>
    </message>
    <message>
        <source>Free</source>
        <translation>空闲</translation>
    </message>
    <message>
        <source>Show host window</source>
        <translation>显示主控窗口</translation>
    </message>
</context>
<context>
    <name>DeviceView</name>
    <message>
        <source>Mirroring ended at once</source>
        <translation>投屏启动后立即结束</translation>
    </message>
    <message>
        <source>Mirroring did not start</source>
        <translation>投屏未能启动</translation>
    </message>
    <message>
        <source>Failed %1 times in a row; trying again later</source>
        <translation>已连续失败 %1 次，稍后自动重试</translation>
    </message>
    <message>
        <source>Start push file</source>
        <translation>开始推送文件</translation>
    </message>
    <message>
        <source>Push file finish</source>
        <translation>文件推送完成</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>未知</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>离线</translation>
    </message>
    <message>
        <source>Unauthorized</source>
        <translation>未授权</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>已连接</translation>
    </message>
    <message>
        <source>Starting</source>
        <translation>启动中</translation>
    </message>
    <message>
        <source>HostControl</source>
        <translation>主控中</translation>
    </message>
    <message>
        <source>Mirroring</source>
        <translation>投屏中</translation>
    </message>
    <message>
        <source>Thumbnail</source>
        <translation>缩略图</translation>
    </message>
    <message>
        <source>Out of view: lower quality</source>
        <translation>不在视野内：已降低画质</translation>
    </message>
    <message>
        <source>%1 ms</source>
        <translation>%1 毫秒</translation>
    </message>
    <message>
        <source>In %1 / shown %2 fps</source>
        <translation>收 %1 / 显 %2 帧/秒</translation>
    </message>
    <message>
        <source>Skipped %1</source>
        <translation>跳帧 %1</translation>
    </message>
    <message>
        <source>Latency %1</source>
        <translation>延迟 %1</translation>
    </message>
    <message>
        <source>%1 Mbit/s</source>
        <translation>%1 Mbit/s</translation>
    </message>
    <message>
        <source>Restarts %1</source>
        <translation>重启 %1 次</translation>
    </message>
    <message>
        <source>Control up</source>
        <translation>控制通道正常</translation>
    </message>
    <message>
        <source>Control down</source>
        <translation>控制通道断开</translation>
    </message>
    <message>
        <source>Install apk finished</source>
        <translation>安装apk完成</translation>
    </message>
</context>
<context>
    <name>Dynamic</name>
    <message>
        <source>All</source>
        <translation>全部</translation>
    </message>
    <message>
        <source>Ungrouped</source>
        <translation>未分组</translation>
    </message>
</context>
<context>
    <name>FaultDetectWindow</name>
    <message>
        <source>Fault detect</source>
        <translation>故障检测</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>已连接</translation>
    </message>
    <message>
        <source>Unauthorized</source>
        <translation>未授权</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>离线</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>未知</translation>
    </message>
    <message>
        <source>Devices: </source>
        <translation>设备: </translation>
    </message>
    <message>
        <source>Connected: </source>
        <translation>已连接: </translation>
    </message>
    <message>
        <source>Unauthorized: </source>
        <translation>未授权: </translation>
    </message>
    <message>
        <source>Offline: </source>
        <translation>离线: </translation>
    </message>
    <message>
        <source>Serial</source>
        <translation>序列号</translation>
    </message>
    <message>
        <source>Number</source>
        <translation>编号</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <source>State</source>
        <translation>状态</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>更新</translation>
    </message>
    <message>
        <source>In fps</source>
        <translation>接收帧率</translation>
    </message>
    <message>
        <source>Shown fps</source>
        <translation>显示帧率</translation>
    </message>
    <message>
        <source>Skipped</source>
        <translation>跳帧</translation>
    </message>
    <message>
        <source>Latency</source>
        <translation>延迟</translation>
    </message>
    <message>
        <source>Bit rate</source>
        <translation>码率</translation>
    </message>
    <message>
        <source>Restarts</source>
        <translation>重启次数</translation>
    </message>
    <message>
        <source>Control</source>
        <translation>控制</translation>
    </message>
    <message>
        <source>%1 ms</source>
        <translation>%1 毫秒</translation>
    </message>
    <message>
        <source>%1 Mbit/s</source>
        <translation>%1 Mbit/s</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>正常</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>断开</translation>
    </message>
    <message>
        <source>Host</source>
        <translation>主机</translation>
    </message>
    <message>
        <source>This PC</source>
        <translation>本机</translation>
    </message>
</context>
<context>
    <name>FluentPopup</name>
    <message>
        <source>Ok</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>GroupBoardView</name>
    <message>
        <source>Add Group</source>
        <translation>添加分组</translation>
    </message>
    <message>
        <source>Group</source>
        <translation>分组</translation>
    </message>
    <message>
        <source>Group sort by name</source>
        <translation>分组按名称排序</translation>
    </message>
    <message>
        <source>Retract</source>
        <translation>收起</translation>
    </message>
    <message>
        <source>Expand</source>
        <translation>展开</translation>
    </message>
    <message>
        <source>Drag to reorder</source>
        <translation>拖动排序</translation>
    </message>
    <message>
        <source>Edit group</source>
        <translation>编辑分组</translation>
    </message>
    <message>
        <source>Delete group</source>
        <translation>删除分组</translation>
    </message>
    <message>
        <source>Collapse group</source>
        <translation>折叠分组</translation>
    </message>
    <message>
        <source>Expand group</source>
        <translation>展开分组</translation>
    </message>
</context>
<context>
    <name>GroupListView</name>
    <message>
        <source>Add Group</source>
        <translation>添加分组</translation>
    </message>
    <message>
        <source>Remove Group</source>
        <translation>删除分组</translation>
    </message>
    <message>
        <source>Edit Group</source>
        <translation>编辑分组</translation>
    </message>
    <message>
        <source>Retract</source>
        <translation>收起</translation>
    </message>
    <message>
        <source>Expand</source>
        <translation>展开</translation>
    </message>
    <message>
        <source>Group</source>
        <translation>分组</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>离线</translation>
    </message>
    <message>
        <source>Unauthorized</source>
        <translation>未授权</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>已连接</translation>
    </message>
    <message>
        <source>Starting</source>
        <translation>启动中</translation>
    </message>
    <message>
        <source>Mirroring</source>
        <translation>投屏中</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>未知</translation>
    </message>
</context>
<context>
    <name>GroupSearchBar</name>
    <message>
        <source>Search</source>
        <translation>搜索</translation>
    </message>
    <message>
        <source>Show type:</source>
        <translation>显示类型：</translation>
    </message>
    <message>
        <source>All</source>
        <translation>全部</translation>
    </message>
    <message>
        <source>USB</source>
        <translation>USB</translation>
    </message>
    <message>
        <source>Wireless</source>
        <translation>无线</translation>
    </message>
</context>
<context>
    <name>MainPopups</name>
    <message>
        <source>Edit group name</source>
        <translation>修改分组名称</translation>
    </message>
    <message>
        <source>Add group</source>
        <translation>添加分组</translation>
    </message>
    <message>
        <source>Delete group &quot;%1&quot;? This cannot be undone.</source>
        <translation>删除分组“%1”？此操作无法撤销。</translation>
    </message>
    <message>
        <source>Name changed to: %1</source>
        <translation>名称已改为：%1</translation>
    </message>
    <message>
        <source>Confirm delete</source>
        <translation>确认删除</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Modify number</source>
        <translation>修改编号</translation>
    </message>
    <message>
        <source>Modify name</source>
        <translation>修改名称</translation>
    </message>
</context>
<context>
    <name>MainStatusBar</name>
    <message>
        <source>Devices: </source>
        <translation>设备: </translation>
    </message>
    <message>
        <source>Connected: </source>
        <translation>已连接: </translation>
    </message>
    <message>
        <source>Mirrored: </source>
        <translation>投屏中: </translation>
    </message>
    <message>
        <source>Selected: </source>
        <translation>已选: </translation>
    </message>
    <message>
        <source>%1 phones falling behind: lower the group window fluency or resolution</source>
        <translation>%1 台手机跟不上：请降低群控窗口的流畅度或分辨率</translation>
    </message>
</context>
<context>
    <name>MainToolBar</name>
    <message>
        <source>Sidebar</source>
        <translation>侧边栏</translation>
    </message>
    <message>
        <source>Mirror setting</source>
        <translation>投屏设置</translation>
    </message>
    <message>
        <source>Varel actions</source>
        <translation>快捷操作</translation>
    </message>
    <message>
        <source>Adb cmd</source>
        <translation>Adb 命令</translation>
    </message>
    <message>
        <source>Adb</source>
        <translation>Adb</translation>
    </message>
    <message>
        <source>Adb script</source>
        <translation>Adb 脚本</translation>
    </message>
    <message>
        <source>Auto.js script</source>
        <translation>Auto.js 脚本</translation>
    </message>
    <message>
        <source>Select all</source>
        <translation>全选</translation>
    </message>
    <message>
        <source>Deselect all</source>
        <translation>全不选</translation>
    </message>
    <message>
        <source>Single window frameless</source>
        <translation>单窗口无边框</translation>
    </message>
    <message>
        <source>Stream health</source>
        <translation>画面状况</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>录制</translation>
    </message>
</context>
<context>
    <name>MirrorSettingMenu</name>
    <message>
        <source>Manage single window</source>
        <translation>管理单窗口</translation>
    </message>
    <message>
        <source>Rotate single window</source>
        <translation>旋转单窗口</translation>
    </message>
    <message>
        <source>Rotate group window</source>
        <translation>旋转群控窗口</translation>
    </message>
    <message>
        <source>Follow single rotate</source>
        <translation>跟随单窗口旋转</translation>
    </message>
    <message>
        <source>Direct control</source>
        <translation>直接控制</translation>
    </message>
    <message>
        <source>Single window size:</source>
        <translation>单窗口大小:</translation>
    </message>
    <message>
        <source>Group window size:</source>
        <translation>群控窗口大小:</translation>
    </message>
</context>
<context>
    <name>OnlineServices</name>
    <message>
        <source>&lt;html&gt;Please update the version %1&lt;br/&gt;&lt;br/&gt;Download link: &lt;a style=&apos;color:%4;&apos; href=&apos;%2&apos;&gt;%2&lt;/a&gt;&lt;br/&gt;&lt;br/&gt;Extracted code: %3&lt;/html&gt;</source>
        <translation>&lt;html&gt;请更新到版本 %1&lt;br/&gt;&lt;br/&gt;下载链接：&lt;a style=&apos;color:%4;&apos; href=&apos;%2&apos;&gt;%2&lt;/a&gt;&lt;br/&gt;&lt;br/&gt;提取码：%3&lt;/html&gt;</translation>
    </message>
</context>
<context>
    <name>PasswordActions</name>
    <message>
        <source>Varel password</source>
        <translation>Varel 密码</translation>
    </message>
    <message>
        <source>Please select device first</source>
        <translation>请先选择设备</translation>
    </message>
    <message>
        <source>Enter password</source>
        <translation>输入密码</translation>
    </message>
    <message>
        <source>Manage passwords</source>
        <translation>管理密码</translation>
    </message>
</context>
<context>
    <name>PasswordWindow</name>
    <message>
        <source>Manage passwords — %1</source>
        <translation>管理密码 — %1</translation>
    </message>
    <message>
        <source>This profile has more than 9 points. Undo extra markers or clear them and record again.</source>
        <translation>此方案超过 9 个点。请撤销多余的标记，或清除后重新录制。</translation>
    </message>
    <message>
        <source>Up to 9 points. Undo or clear markers first.</source>
        <translation>最多 9 个点。请先撤销或清除标记。</translation>
    </message>
    <message>
        <source>Not sent. Check the device connection and control status.</source>
        <translation>未发送。请检查设备连接和控制状态。</translation>
    </message>
    <message>
        <source>Delete tap not sent. Check the device connection and try again.</source>
        <translation>删除点击未发送。请检查设备连接后重试。</translation>
    </message>
    <message>
        <source>Tap failed; marker removed. Check the phone and try again.</source>
        <translation>点击失败，标记已移除。请检查手机后重试。</translation>
    </message>
    <message>
        <source>Delete tap failed; marker kept. Check the phone and try again.</source>
        <translation>删除点击失败，标记已保留。请检查手机后重试。</translation>
    </message>
    <message>
        <source>Save failed. Please try again</source>
        <translation>保存失败，请重试</translation>
    </message>
    <message>
        <source>Operation completed</source>
        <translation>操作完成</translation>
    </message>
    <message>
        <source>Delete failed. Please try again</source>
        <translation>删除失败，请重试</translation>
    </message>
    <message>
        <source>%1 (Default)</source>
        <translation>%1（默认）</translation>
    </message>
    <message>
        <source>Click the screen to record live</source>
        <translation>点击屏幕实时录制</translation>
    </message>
    <message>
        <source>New profile</source>
        <translation>新方案</translation>
    </message>
    <message>
        <source>New</source>
        <translation>新建</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>默认</translation>
    </message>
    <message>
        <source>Set as default</source>
        <translation>设为默认</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Delete profile %1?</source>
        <translation>删除方案 %1？</translation>
    </message>
    <message>
        <source>Profile name, e.g. WeChat</source>
        <translation>方案名称，例如 微信</translation>
    </message>
    <message>
        <source>Show keyboard</source>
        <translation>显示键盘</translation>
    </message>
    <message>
        <source>Keyboard height</source>
        <translation>键盘高度</translation>
    </message>
    <message>
        <source>Keyboard width</source>
        <translation>键盘宽度</translation>
    </message>
    <message>
        <source>Horizontal position</source>
        <translation>水平位置</translation>
    </message>
    <message>
        <source>Vertical position</source>
        <translation>垂直位置</translation>
    </message>
    <message>
        <source>Recorded: %1 / %2 points</source>
        <translation>已录制：%1 / %2 个点</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>撤销</translation>
    </message>
    <message>
        <source>Clear markers</source>
        <translation>清除标记</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>确认</translation>
    </message>
    <message>
        <source>Discard unsaved changes?</source>
        <translation>放弃未保存的更改？</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>PushFileWindow</name>
    <message>
        <source>Install apk</source>
        <translation>安装apk</translation>
    </message>
    <message>
        <source>Send file</source>
        <translation>发送文件</translation>
    </message>
    <message>
        <source>Install apk finished</source>
        <translation>安装apk完成</translation>
    </message>
    <message>
        <source>Send file finished, %1 of %2 devices failed</source>
        <translation>发送文件完成，%2 台设备中 %1 台失败</translation>
    </message>
    <message>
        <source>Send file finished</source>
        <translation>发送文件完成</translation>
    </message>
    <message>
        <source>Install apk finished, %1 of %2 devices failed</source>
        <translation>安装apk完成，%2 台设备中 %1 台失败</translation>
    </message>
    <message>
        <source>Waiting</source>
        <translation>等待中</translation>
    </message>
    <message>
        <source>Installing</source>
        <translation>安装中</translation>
    </message>
    <message>
        <source>Sending</source>
        <translation>发送中</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>完成</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>失败</translation>
    </message>
    <message>
        <source>Stopped</source>
        <translation>已停止</translation>
    </message>
    <message>
        <source>No file dialog here; drop the files on this window instead</source>
        <translation>无法打开文件对话框，请把文件拖放到此窗口</translation>
    </message>
    <message>
        <source>Select file</source>
        <translation>选择文件</translation>
    </message>
    <message>
        <source>Apk files (*.apk)</source>
        <translation>Apk 文件 (*.apk)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>所有文件 (*)</translation>
    </message>
    <message>
        <source>Selected apk: </source>
        <translation>选择的apk: </translation>
    </message>
    <message>
        <source>Selected files: </source>
        <translation>选择的文件: </translation>
    </message>
    <message>
        <source>Select apk</source>
        <translation>选择apk</translation>
    </message>
    <message>
        <source>Choose files, or drop them here</source>
        <translation>选择文件，或把文件拖放到这里</translation>
    </message>
    <message>
        <source>Selected devices: </source>
        <translation>选择的设备: </translation>
    </message>
    <message>
        <source>Failed devices: </source>
        <translation>失败的设备: </translation>
    </message>
    <message>
        <source>Retry failed</source>
        <translation>重试失败的</translation>
    </message>
    <message>
        <source>Phones that fail are listed here with the reason</source>
        <translation>失败的设备及原因会列在这里</translation>
    </message>
    <message>
        <source>Start install</source>
        <translation>开始安装</translation>
    </message>
    <message>
        <source>Start send</source>
        <translation>开始发送</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
</context>
<context>
    <name>RecordingMark</name>
    <message>
        <source>REC (waiting)</source>
        <translation>录制（等待中）</translation>
    </message>
    <message>
        <source>REC</source>
        <translation>录制</translation>
    </message>
    <message>
        <source>Recording stopped: %1</source>
        <translation>录制已停止：%1</translation>
    </message>
</context>
<context>
    <name>RecordingSection</name>
    <message>
        <source>MP4 (fragmented)</source>
        <translation>MP4（分段）</translation>
    </message>
    <message>
        <source>Matroska (MKV)</source>
        <translation>Matroska（MKV）</translation>
    </message>
    <message>
        <source>Screen recording</source>
        <translation>屏幕录制</translation>
    </message>
    <message>
        <source>Recording path</source>
        <translation>录制路径</translation>
    </message>
    <message>
        <source>Change</source>
        <translation>更改</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>打开</translation>
    </message>
    <message>
        <source>Recording format</source>
        <translation>录制格式</translation>
    </message>
</context>
<context>
    <name>ScanWifiWindow</name>
    <message>
        <source>Scan wifi</source>
        <translation>扫描无线</translation>
    </message>
    <message>
        <source>Invalid ip or port range or scope too large</source>
        <translation>IP 或端口范围无效，或范围过大</translation>
    </message>
    <message>
        <source>Scan wifi finished, found %1 devices</source>
        <translation>扫描无线完成，发现 %1 台设备</translation>
    </message>
    <message>
        <source>Start ip:</source>
        <translation>起始 IP:</translation>
    </message>
    <message>
        <source>End ip:</source>
        <translation>结束 IP:</translation>
    </message>
    <message>
        <source>Start port:</source>
        <translation>起始端口:</translation>
    </message>
    <message>
        <source>Stop port:</source>
        <translation>结束端口:</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Found: %1, connected: %2</source>
        <translation>发现: %1，已连接: %2</translation>
    </message>
    <message>
        <source>Ip list:</source>
        <translation>IP 列表:</translation>
    </message>
    <message>
        <source>Unselect all</source>
        <translation>取消全选</translation>
    </message>
    <message>
        <source>Select all</source>
        <translation>全选</translation>
    </message>
    <message>
        <source>Scan</source>
        <translation>扫描</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
</context>
<context>
    <name>ScriptMenu</name>
    <message>
        <source>Install JS engine (Auto.js)</source>
        <translation>安装 JS 引擎（Auto.js）</translation>
    </message>
    <message>
        <source>Install Auto.js engine on selected devices (first-time setup for JS scripts)</source>
        <translation>在选中设备上安装 Auto.js 引擎（首次运行 JS 脚本前需安装）</translation>
    </message>
    <message>
        <source>Stop all scripts</source>
        <translation>停止所有脚本</translation>
    </message>
    <message>
        <source>Stop all Adb scripts and Auto.js scripts on selected devices</source>
        <translation>停止选中设备上的所有 Adb 脚本和 Auto.js 脚本</translation>
    </message>
    <message>
        <source>No JS scripts in the scripts folder</source>
        <translation>脚本文件夹中没有 JS 脚本</translation>
    </message>
    <message>
        <source>No scripts in the scripts folder</source>
        <translation>脚本文件夹中没有脚本</translation>
    </message>
</context>
<context>
    <name>SetResolutionPopup</name>
    <message>
        <source>Phone parameters (%1 selected)</source>
        <translation>手机参数（已选 %1 台）</translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation>分辨率</translation>
    </message>
    <message>
        <source>Width</source>
        <translation>宽</translation>
    </message>
    <message>
        <source>Height</source>
        <translation>高</translation>
    </message>
    <message>
        <source>DPI</source>
        <translation>DPI</translation>
    </message>
    <message>
        <source>Enter value</source>
        <translation>输入数值</translation>
    </message>
    <message>
        <source>Apply changes</source>
        <translation>应用修改</translation>
    </message>
    <message>
        <source>Restore phone defaults</source>
        <translation>恢复手机默认</translation>
    </message>
</context>
<context>
    <name>SettingWindow</name>
    <message>
        <source>原画</source>
        <translation>原画</translation>
    </message>
    <message>
        <source>High</source>
        <translation>高</translation>
    </message>
    <message>
        <source>Medium</source>
        <translation>中</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>低</translation>
    </message>
    <message>
        <source>Lowest</source>
        <translation>最低</translation>
    </message>
    <message>
        <source>Highest</source>
        <translation>最高</translation>
    </message>
    <message>
        <source>Please choose a directory</source>
        <translation>请选择一个目录</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>Mirror</source>
        <translation>投屏</translation>
    </message>
    <message>
        <source>Single window resolution ratio</source>
        <translation>单窗口分辨率</translation>
    </message>
    <message>
        <source>Single window fluency</source>
        <translation>单窗口流畅度</translation>
    </message>
    <message>
        <source>Single window definition</source>
        <translation>单窗口清晰度</translation>
    </message>
    <message>
        <source>Group window resolution ratio</source>
        <translation>群控窗口分辨率</translation>
    </message>
    <message>
        <source>Group window fluency</source>
        <translation>群控窗口流畅度</translation>
    </message>
    <message>
        <source>Group window definition</source>
        <translation>群控窗口清晰度</translation>
    </message>
    <message>
        <source>Auto turn off the screen</source>
        <translation>自动关闭手机屏幕</translation>
    </message>
    <message>
        <source>Auto mirror</source>
        <translation>自动投屏</translation>
    </message>
    <message>
        <source>Close reverse</source>
        <translation>关闭反向连接</translation>
    </message>
    <message>
        <source>Set adb server addr</source>
        <translation>设置 adb 服务地址</translation>
    </message>
    <message>
        <source>Auto scan wifi</source>
        <translation>自动扫描 wifi</translation>
    </message>
    <message>
        <source>Automatically show and scan wifi on app startup</source>
        <translation>程序启动时自动显示并扫描 wifi 设备</translation>
    </message>
    <message>
        <source>Control</source>
        <translation>控制</translation>
    </message>
    <message>
        <source>Random delay</source>
        <translation>随机延迟</translation>
    </message>
    <message>
        <source>Random delay of mouse events on controlled devices during batch control</source>
        <translation>群控时被控设备的鼠标事件随机延迟</translation>
    </message>
    <message>
        <source>begin</source>
        <translation>开始</translation>
    </message>
    <message>
        <source>end</source>
        <translation>结束</translation>
    </message>
    <message>
        <source>ms</source>
        <translation>毫秒</translation>
    </message>
    <message>
        <source>Automatically synchronize device clipboard to computer</source>
        <translation>自动同步设备剪贴板到电脑</translation>
    </message>
    <message>
        <source>Single window auto host control</source>
        <translation>单窗口自动主控</translation>
    </message>
    <message>
        <source>Network</source>
        <translation>网络</translation>
    </message>
    <message>
        <source>Use system proxy</source>
        <translation>使用系统代理</translation>
    </message>
    <message>
        <source>Habit</source>
        <translation>习惯</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>语言</translation>
    </message>
    <message>
        <source>(Effective immediately)</source>
        <translation>（立即生效）</translation>
    </message>
    <message>
        <source>Mouse frame select</source>
        <translation>鼠标框选</translation>
    </message>
    <message>
        <source>Multi single window</source>
        <translation>多开单窗口</translation>
    </message>
    <message>
        <source>Switch group cleaning selection</source>
        <translation>切换分组时清除选择</translation>
    </message>
    <message>
        <source>Show multi-group list</source>
        <translation>显示多分组列表</translation>
    </message>
    <message>
        <source>Theme%1</source>
        <translation>主题%1</translation>
    </message>
    <message>
        <source>(Dark)</source>
        <translation>（深色）</translation>
    </message>
    <message>
        <source>(Light)</source>
        <translation>（浅色）</translation>
    </message>
    <message>
        <source>Single select mode</source>
        <translation>单选模式</translation>
    </message>
    <message>
        <source>Clicking the left mouse button to select will cancel the selection of other devices</source>
        <translation>左键点击选择设备时取消其他设备的选择</translation>
    </message>
    <message>
        <source>Media file Send random name</source>
        <translation>媒体文件发送随机名称</translation>
    </message>
    <message>
        <source>Automatically restore the previous window position</source>
        <translation>自动恢复上次窗口位置</translation>
    </message>
    <message>
        <source>Group sort by name</source>
        <translation>分组按名称排序</translation>
    </message>
    <message>
        <source>Show history devices</source>
        <translation>显示历史设备</translation>
    </message>
    <message>
        <source>Screenshot quality</source>
        <translation>截图质量</translation>
    </message>
    <message>
        <source>Adb screenshot</source>
        <translation>Adb 截图</translation>
    </message>
    <message>
        <source>Play phone audio in single window</source>
        <translation>单窗口播放手机声音</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>File sending path</source>
        <translation>文件发送路径</translation>
    </message>
    <message>
        <source>Screenshot path</source>
        <translation>截图路径</translation>
    </message>
    <message>
        <source>Change</source>
        <translation>更改</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>打开</translation>
    </message>
    <message>
        <source>User data</source>
        <translation>用户数据</translation>
    </message>
    <message>
        <source>Lower the quality of phones out of view</source>
        <translation>降低视野外手机的画质</translation>
    </message>
</context>
<context>
    <name>SetupProblemBanner</name>
    <message>
        <source>adb was not found, so no phone can be found. Looked in: %1. Install the adb package (Debian: apt install adb) or put adb beside the program.</source>
        <translation>未找到 adb，因此找不到任何手机。查找过的位置：%1。请安装 adb 软件包（Debian：apt install adb），或把 adb 放在程序旁边。</translation>
    </message>
    <message>
        <source>adb (%1) could not start its server (%2). Run &quot;adb start-server&quot; in a terminal to see why; another adb server on the same port is a common cause.</source>
        <translation>adb（%1）无法启动其服务（%2）。请在终端中运行“adb start-server”查看原因；常见原因是同一端口上已有另一个 adb 服务。</translation>
    </message>
    <message>
        <source>The phone-side server file &quot;scrcpy-server&quot; is missing, so no phone can be mirrored. Looked for: %1.</source>
        <translation>缺少手机端服务文件“scrcpy-server”，因此无法投屏任何手机。查找过的位置：%1。</translation>
    </message>
    <message>
        <source>Phone %1 did not start the mirroring server: the server file in use is the stand-in for simulated phones. Put the real phone-side server file &quot;scrcpy-server&quot; (version %2) in %3.</source>
        <translation>手机 %1 未能启动投屏服务：当前使用的服务文件是模拟手机专用的替代文件。请把真正的手机端服务文件“scrcpy-server”（版本 %2）放到 %3。</translation>
    </message>
</context>
<context>
    <name>SetupSection</name>
    <message>
        <source>not found</source>
        <translation>未找到</translation>
    </message>
    <message>
        <source>Phone connection</source>
        <translation>手机连接</translation>
    </message>
    <message>
        <source>adb in use</source>
        <translation>使用的 adb</translation>
    </message>
    <message>
        <source>Phone-side server file</source>
        <translation>手机端服务文件</translation>
    </message>
    <message>
        <source>version %1</source>
        <translation>版本 %1</translation>
    </message>
    <message>
        <source>%1 (stand-in: simulated phones only)</source>
        <translation>%1（替代文件：仅用于模拟手机）</translation>
    </message>
    <message>
        <source>Companion package</source>
        <translation>配套应用包</translation>
    </message>
    <message>
        <source>Folder for your own files</source>
        <translation>放置自有文件的文件夹</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>打开</translation>
    </message>
    <message>
        <source>Check again</source>
        <translation>重新检查</translation>
    </message>
</context>
<context>
    <name>ShellViewModel</name>
    <message>
        <source>Open Douyin</source>
        <translation>打开抖音</translation>
    </message>
    <message>
        <source>Open Xiaohongshu</source>
        <translation>打开小红书</translation>
    </message>
    <message>
        <source>Open WeChat</source>
        <translation>打开微信</translation>
    </message>
    <message>
        <source>Open Xianyu</source>
        <translation>打开闲鱼</translation>
    </message>
    <message>
        <source>Open Varel Pelo</source>
        <translation>打开 Varel Pelo</translation>
    </message>
    <message>
        <source>Open Varel Brantoke</source>
        <translation>打开 Varel Brantoke</translation>
    </message>
    <message>
        <source>Open browser</source>
        <translation>打开浏览器</translation>
    </message>
    <message>
        <source>Screenshot</source>
        <translation>截图</translation>
    </message>
    <message>
        <source>Swipe up</source>
        <translation>上滑</translation>
    </message>
    <message>
        <source>Swipe down</source>
        <translation>下滑</translation>
    </message>
    <message>
        <source>Swipe left</source>
        <translation>左滑</translation>
    </message>
    <message>
        <source>Swipe right</source>
        <translation>右滑</translation>
    </message>
</context>
<context>
    <name>ShellWindow</name>
    <message>
        <source>Please select device first</source>
        <translation>请先选择设备</translation>
    </message>
    <message>
        <source>Executed [%2] on %1 devices</source>
        <translation>已在 %1 台设备上执行 [%2]</translation>
    </message>
    <message>
        <source>Adb cmd</source>
        <translation>Adb 命令</translation>
    </message>
    <message>
        <source>Adb shell</source>
        <translation>Adb shell</translation>
    </message>
    <message>
        <source>Selected device: </source>
        <translation>已选设备：</translation>
    </message>
    <message>
        <source>Command list:</source>
        <translation>命令列表：</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>编辑</translation>
    </message>
    <message>
        <source>`adb shell` prefix can be omitted</source>
        <translation>可省略 `adb shell` 前缀</translation>
    </message>
    <message>
        <source>Exec</source>
        <translation>执行</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>添加</translation>
    </message>
    <message>
        <source>Display commond results</source>
        <translation>显示命令结果</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>清空</translation>
    </message>
    <message>
        <source>output:</source>
        <translation>输出：</translation>
    </message>
</context>
<context>
    <name>SingleWindowManagerWindow</name>
    <message>
        <source>Single Window Manager</source>
        <translation>单窗口管理</translation>
    </message>
    <message>
        <source>Window Operations</source>
        <translation>窗口操作</translation>
    </message>
    <message>
        <source>Open All</source>
        <translation>全部打开</translation>
    </message>
    <message>
        <source>Close All</source>
        <translation>全部关闭</translation>
    </message>
    <message>
        <source>Rotate</source>
        <translation>旋转</translation>
    </message>
    <message>
        <source>Tile</source>
        <translation>平铺</translation>
    </message>
    <message>
        <source>Window Appearance</source>
        <translation>窗口外观</translation>
    </message>
    <message>
        <source>Frameless Mode</source>
        <translation>无边框模式</translation>
    </message>
    <message>
        <source>Always On Top</source>
        <translation>窗口置顶</translation>
    </message>
    <message>
        <source>Show Above Main Window</source>
        <translation>显示在主窗口之上</translation>
    </message>
    <message>
        <source>Window Size</source>
        <translation>窗口大小</translation>
    </message>
    <message>
        <source>Window Info</source>
        <translation>窗口信息</translation>
    </message>
    <message>
        <source>Active Windows: %1</source>
        <translation>活动窗口：%1</translation>
    </message>
    <message>
        <source>Online Devices: %1</source>
        <translation>在线设备：%1</translation>
    </message>
</context>
<context>
    <name>SingleWindowWindow</name>
    <message>
        <source>Copied to clipboard</source>
        <translation>已复制到剪贴板</translation>
    </message>
    <message>
        <source>Not sent: the device is unavailable or busy</source>
        <translation>未发送：设备不可用或正忙</translation>
    </message>
    <message>
        <source>Up drag</source>
        <translation>上滑</translation>
    </message>
    <message>
        <source>Down drag</source>
        <translation>下滑</translation>
    </message>
    <message>
        <source>Left drag</source>
        <translation>左滑</translation>
    </message>
    <message>
        <source>Right drag</source>
        <translation>右滑</translation>
    </message>
    <message>
        <source>Volumel increase</source>
        <translation>音量加</translation>
    </message>
    <message>
        <source>Volumel decrease</source>
        <translation>音量减</translation>
    </message>
    <message>
        <source>Screenshot</source>
        <translation>截图</translation>
    </message>
    <message>
        <source>Task</source>
        <translation>任务</translation>
    </message>
    <message>
        <source>Home</source>
        <translation>主页</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>返回</translation>
    </message>
    <message>
        <source>Varel chat</source>
        <translation>快捷消息</translation>
    </message>
    <message>
        <source>Remove timed tasks</source>
        <translation>移除定时任务</translation>
    </message>
    <message>
        <source>Host</source>
        <translation>主控</translation>
    </message>
    <message>
        <source>Client</source>
        <translation>被控</translation>
    </message>
    <message>
        <source>Free</source>
        <translation>空闲</translation>
    </message>
    <message>
        <source>Power off</source>
        <translation>关机</translation>
    </message>
    <message>
        <source>Power on</source>
        <translation>开机</translation>
    </message>
    <message>
        <source>Screen off</source>
        <translation>关闭屏幕</translation>
    </message>
    <message>
        <source>Screen on</source>
        <translation>打开屏幕</translation>
    </message>
    <message>
        <source>Input password: %1</source>
        <translation>输入密码：%1</translation>
    </message>
    <message>
        <source>Not set</source>
        <translation>未设置</translation>
    </message>
    <message>
        <source>Operation completed</source>
        <translation>操作完成</translation>
    </message>
    <message>
        <source>USB</source>
        <translation>USB</translation>
    </message>
    <message>
        <source>Wireless</source>
        <translation>无线</translation>
    </message>
    <message>
        <source>Previous</source>
        <translation>上一个</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>下一个</translation>
    </message>
    <message>
        <source>Varel password</source>
        <translation>Varel 密码</translation>
    </message>
    <message>
        <source>Stop recording</source>
        <translation>停止录制</translation>
    </message>
    <message>
        <source>Record screen</source>
        <translation>录制屏幕</translation>
    </message>
</context>
<context>
    <name>TextDistributeWindow</name>
    <message>
        <source>Text distribute</source>
        <translation>文本分发</translation>
    </message>
    <message>
        <source>No message found: each message starts with # and a device number</source>
        <translation>未找到消息：每条消息以 # 和设备编号开头</translation>
    </message>
    <message>
        <source>No paragraph found: each paragraph starts with ##</source>
        <translation>未找到段落：每个段落以 ## 开头</translation>
    </message>
    <message>
        <source>No text to send</source>
        <translation>没有可发送的文本</translation>
    </message>
    <message>
        <source>Operation completed; %1 texts were not sent: fewer devices than texts</source>
        <translation>操作完成；%1 条文本未发送：设备少于文本</translation>
    </message>
    <message>
        <source>Operation completed</source>
        <translation>操作完成</translation>
    </message>
    <message>
        <source>sending</source>
        <translation>发送中</translation>
    </message>
    <message>
        <source>sent</source>
        <translation>已发送</translation>
    </message>
    <message>
        <source>failed: %1</source>
        <translation>失败：%1</translation>
    </message>
    <message>
        <source>failed</source>
        <translation>失败</translation>
    </message>
    <message>
        <source>not connected, not sent</source>
        <translation>未连接，未发送</translation>
    </message>
    <message>
        <source>empty text, nothing sent</source>
        <translation>文本为空，未发送</translation>
    </message>
    <message>
        <source>no device with this number</source>
        <translation>没有此编号的设备</translation>
    </message>
    <message>
        <source>One line per device, columns separated by</source>
        <translation>每台设备一行，列之间的分隔符为</translation>
    </message>
    <message>
        <source>Choose which column to send, e.g.</source>
        <translation>选择要发送的列，例如：</translation>
    </message>
    <message>
        <source>Splits into 3 columns, select column 1:</source>
        <translation>拆分为 3 列，选择第 1 列：</translation>
    </message>
    <message>
        <source>100001 → device 1, 100002 → device 2</source>
        <translation>100001 → 设备 1，100002 → 设备 2</translation>
    </message>
    <message>
        <source>Input format: [##+text to be sent], e.g.</source>
        <translation>输入格式：[##+要发送的文本]，例如：</translation>
    </message>
    <message>
        <source>##Send to device 1</source>
        <translation>##发送到设备 1</translation>
    </message>
    <message>
        <source>##Send to device 2</source>
        <translation>##发送到设备 2</translation>
    </message>
    <message>
        <source>can have multiple lines</source>
        <translation>可以有多行</translation>
    </message>
    <message>
        <source>##Send to device 3</source>
        <translation>##发送到设备 3</translation>
    </message>
    <message>
        <source>Send to device 3</source>
        <translation>发送到设备 3</translation>
    </message>
    <message>
        <source>Input format: [#device number+space+text to be sent], e.g.</source>
        <translation>输入格式：[#设备编号+空格+要发送的文本]，例如：</translation>
    </message>
    <message>
        <source>#1 sent to device 1</source>
        <translation>#1 发送到设备 1</translation>
    </message>
    <message>
        <source>#2 sent to device 2</source>
        <translation>#2 发送到设备 2</translation>
    </message>
    <message>
        <source>#3 Send to device 3</source>
        <translation>#3 发送到设备 3</translation>
    </message>
    <message>
        <source>All devices: send to all devices sorted by number</source>
        <translation>全部设备：按编号顺序发送到所有设备</translation>
    </message>
    <message>
        <source>Selected devices: only send to selected devices sorted by number</source>
        <translation>已选设备：仅按编号顺序发送到已选设备</translation>
    </message>
    <message>
        <source>Mode</source>
        <translation>模式</translation>
    </message>
    <message>
        <source>Single line</source>
        <translation>单行</translation>
    </message>
    <message>
        <source>Paragraph</source>
        <translation>段落</translation>
    </message>
    <message>
        <source>Numbered</source>
        <translation>编号</translation>
    </message>
    <message>
        <source>Varel chat</source>
        <translation>快捷消息</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>清空</translation>
    </message>
    <message>
        <source>Distribute</source>
        <translation>分发</translation>
    </message>
    <message>
        <source>Separator</source>
        <translation>分隔符</translation>
    </message>
    <message>
        <source>Split</source>
        <translation>拆分</translation>
    </message>
    <message>
        <source>Send text</source>
        <translation>发送文本</translation>
    </message>
    <message>
        <source>Original</source>
        <translation>原文</translation>
    </message>
    <message>
        <source>Column</source>
        <translation>列</translation>
    </message>
    <message>
        <source>Send devices</source>
        <translation>发送设备</translation>
    </message>
    <message>
        <source>All devices</source>
        <translation>全部设备</translation>
    </message>
    <message>
        <source>Selected</source>
        <translation>已选</translation>
    </message>
    <message>
        <source>Split preview</source>
        <translation>拆分预览</translation>
    </message>
    <message>
        <source>Results</source>
        <translation>结果</translation>
    </message>
</context>
<context>
    <name>TimedTaskViewModel</name>
    <message>
        <source>Back</source>
        <translation>返回</translation>
    </message>
    <message>
        <source>Home</source>
        <translation>主页</translation>
    </message>
    <message>
        <source>Menu</source>
        <translation>菜单</translation>
    </message>
    <message>
        <source>Power</source>
        <translation>电源</translation>
    </message>
    <message>
        <source>Volume up</source>
        <translation>音量加</translation>
    </message>
    <message>
        <source>Volume down</source>
        <translation>音量减</translation>
    </message>
</context>
<context>
    <name>TimedTaskWindow</name>
    <message>
        <source>Adb cmd</source>
        <translation>Adb 命令</translation>
    </message>
    <message>
        <source>Adb shell</source>
        <translation>Adb shell</translation>
    </message>
    <message>
        <source>Timed task</source>
        <translation>定时任务</translation>
    </message>
    <message>
        <source>%1: done</source>
        <translation>%1：完成</translation>
    </message>
    <message>
        <source>%1: failed %2</source>
        <translation>%1：失败 %2</translation>
    </message>
    <message>
        <source>%1: left the device list, dropped from the task</source>
        <translation>%1：已离开设备列表，已移出任务</translation>
    </message>
    <message>
        <source>New task:</source>
        <translation>新建任务：</translation>
    </message>
    <message>
        <source>Selected devices:</source>
        <translation>已选设备：</translation>
    </message>
    <message>
        <source>Task type:</source>
        <translation>任务类型：</translation>
    </message>
    <message>
        <source>Varel actions</source>
        <translation>快捷操作</translation>
    </message>
    <message>
        <source>Task:</source>
        <translation>任务：</translation>
    </message>
    <message>
        <source>Start type:</source>
        <translation>启动方式：</translation>
    </message>
    <message>
        <source>Immediate start</source>
        <translation>立即开始</translation>
    </message>
    <message>
        <source>Specify time</source>
        <translation>指定时间</translation>
    </message>
    <message>
        <source>Start time:</source>
        <translation>开始时间：</translation>
    </message>
    <message>
        <source>H</source>
        <translation>时</translation>
    </message>
    <message>
        <source>M</source>
        <translation>分</translation>
    </message>
    <message>
        <source>S</source>
        <translation>秒</translation>
    </message>
    <message>
        <source>Interval:</source>
        <translation>间隔：</translation>
    </message>
    <message>
        <source>Random delay:</source>
        <translation>随机延迟：</translation>
    </message>
    <message>
        <source>Repeat:</source>
        <translation>重复：</translation>
    </message>
    <message>
        <source>0 represents infinite loop</source>
        <translation>0 表示无限循环</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Number</source>
        <translation>序号</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>类型</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <source>Repeat</source>
        <translation>重复</translation>
    </message>
    <message>
        <source>Start time</source>
        <translation>开始时间</translation>
    </message>
    <message>
        <source>Interval</source>
        <translation>间隔</translation>
    </message>
    <message>
        <source>Device count</source>
        <translation>设备数</translation>
    </message>
    <message>
        <source>State</source>
        <translation>状态</translation>
    </message>
    <message>
        <source>Run count</source>
        <translation>运行次数</translation>
    </message>
    <message>
        <source>Task list:</source>
        <translation>任务列表：</translation>
    </message>
    <message>
        <source>Action</source>
        <translation>操作</translation>
    </message>
    <message>
        <source>Immediate</source>
        <translation>立即</translation>
    </message>
    <message>
        <source>Running</source>
        <translation>运行中</translation>
    </message>
    <message>
        <source>Stoped</source>
        <translation>已停止</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>开始</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
</context>
<context>
    <name>UpdateBridge</name>
    <message>
        <source>The program installs only packages that came over HTTPS</source>
        <translation>程序只安装通过 HTTPS 下载的安装包</translation>
    </message>
    <message>
        <source>Cannot create the folder %1</source>
        <translation>无法创建文件夹 %1</translation>
    </message>
    <message>
        <source>The update manifest carries no valid SHA-256, so the download was not kept</source>
        <translation>更新清单没有有效的 SHA-256，下载的文件未保留</translation>
    </message>
</context>
<context>
    <name>UpdateOfferPopup</name>
    <message>
        <source>Tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>跳过</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>UpgradeWindow</name>
    <message>
        <source>Upgrade</source>
        <translation>升级</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>重试</translation>
    </message>
    <message>
        <source>Download failed</source>
        <translation>下载失败</translation>
    </message>
    <message>
        <source>Install failed</source>
        <translation>安装失败</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
</context>
<context>
    <name>VarelActions</name>
    <message>
        <source>Screenshot</source>
        <translation>截图</translation>
    </message>
    <message>
        <source>Screen on</source>
        <translation>亮屏</translation>
    </message>
    <message>
        <source>Screen off</source>
        <translation>熄屏</translation>
    </message>
    <message>
        <source>Power on</source>
        <translation>开机键</translation>
    </message>
    <message>
        <source>Power off</source>
        <translation>关机键</translation>
    </message>
    <message>
        <source>Open wireless adb</source>
        <translation>开启无线 adb</translation>
    </message>
    <message>
        <source>Close wireless adb</source>
        <translation>关闭无线 adb</translation>
    </message>
    <message>
        <source>Open airplane</source>
        <translation>开启飞行模式</translation>
    </message>
    <message>
        <source>Close airplane</source>
        <translation>关闭飞行模式</translation>
    </message>
    <message>
        <source>Shutdown</source>
        <translation>关机</translation>
    </message>
    <message>
        <source>Reboot</source>
        <translation>重启</translation>
    </message>
</context>
<context>
    <name>VarelActionsMenu</name>
    <message>
        <source>Varel actions</source>
        <translation>Varel 快捷操作</translation>
    </message>
</context>
<context>
    <name>VarelChatWindow</name>
    <message>
        <source>Please select device first</source>
        <translation>请先选择设备</translation>
    </message>
    <message>
        <source>Send success</source>
        <translation>发送成功</translation>
    </message>
    <message>
        <source>Send failed: %1</source>
        <translation>发送失败：%1</translation>
    </message>
    <message>
        <source>Send failed</source>
        <translation>发送失败</translation>
    </message>
    <message>
        <source>Varel chat</source>
        <translation>快捷消息</translation>
    </message>
    <message>
        <source>Message group:</source>
        <translation>消息分组：</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Input message group name</source>
        <translation>输入消息分组名称</translation>
    </message>
    <message>
        <source>Add group</source>
        <translation>添加分组</translation>
    </message>
    <message>
        <source>Message list(Send with click mouse):</source>
        <translation>消息列表（点击即发送）：</translation>
    </message>
    <message>
        <source>Add message</source>
        <translation>添加消息</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>编辑</translation>
    </message>
    <message>
        <source>Edit message:</source>
        <translation>编辑消息：</translation>
    </message>
    <message>
        <source>Add message:</source>
        <translation>添加消息：</translation>
    </message>
    <message>
        <source>Input message note</source>
        <translation>输入消息备注</translation>
    </message>
    <message>
        <source>Input message</source>
        <translation>输入消息</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
</context>
<context>
    <name>WindowManager</name>
    <message>
        <source>Window component loading, please try again</source>
        <translation>窗口组件加载中，请重试</translation>
    </message>
    <message>
        <source>No devices available</source>
        <translation>没有可用设备</translation>
    </message>
    <message>
        <source>Opened single window</source>
        <translation>已打开单窗口</translation>
    </message>
    <message>
        <source>Opened %1 windows</source>
        <translation>已打开 %1 个窗口</translation>
    </message>
    <message>
        <source>All windows already open</source>
        <translation>所有窗口均已打开</translation>
    </message>
    <message>
        <source>Closed %1 windows</source>
        <translation>已关闭 %1 个窗口</translation>
    </message>
    <message>
        <source>No windows to close</source>
        <translation>没有可关闭的窗口</translation>
    </message>
    <message>
        <source>Closed all windows</source>
        <translation>已关闭所有窗口</translation>
    </message>
    <message>
        <source>No windows to layout</source>
        <translation>没有可排列的窗口</translation>
    </message>
    <message>
        <source>Tiled %1 windows</source>
        <translation>已平铺 %1 个窗口</translation>
    </message>
</context>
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
        <source>Send success</source>
        <translation>发送成功</translation>
    </message>
    <message>
        <source>Connecting to ADB service: </source>
        <translation>正在连接 ADB 服务：</translation>
    </message>
    <message>
        <source>Window mode changed, please reopen windows</source>
        <translation>窗口模式已更改，请重新打开窗口</translation>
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
    <message>
        <source>Device </source>
        <translation>设备 </translation>
    </message>
    <message>
        <source> open wifi adb success</source>
        <translation> 开启无线 adb 成功</translation>
    </message>
    <message>
        <source> open wifi adb failed:</source>
        <translation> 开启无线 adb 失败：</translation>
    </message>
</context>
<context>
    <name>recording::RecordingManager</name>
    <message>
        <source>磁盘已满</source>
        <translation>磁盘已满</translation>
    </message>
    <message>
        <source>文件夹无法写入</source>
        <translation>文件夹无法写入</translation>
    </message>
    <message>
        <source>文件夹不存在</source>
        <translation>文件夹不存在</translation>
    </message>
    <message>
        <source>录制文件写入出错（%1）</source>
        <translation>录制文件写入出错（%1）</translation>
    </message>
    <message>
        <source>开始录制</source>
        <translation>开始录制</translation>
    </message>
    <message>
        <source>停止录制</source>
        <translation>停止录制</translation>
    </message>
    <message>
        <source>录制已不可用</source>
        <translation>录制已不可用</translation>
    </message>
    <message>
        <source>已在录制</source>
        <translation>已在录制</translation>
    </message>
    <message>
        <source>未在投屏，无法录制</source>
        <translation>未在投屏，无法录制</translation>
    </message>
    <message>
        <source>无法创建录制文件夹 %1</source>
        <translation>无法创建录制文件夹 %1</translation>
    </message>
    <message>
        <source>未在录制</source>
        <translation>未在录制</translation>
    </message>
    <message>
        <source>无法写入 %1：%2</source>
        <translation>无法写入 %1：%2</translation>
    </message>
    <message>
        <source>尚未收到关键帧，文件为空</source>
        <translation>尚未收到关键帧，文件为空</translation>
    </message>
    <message>
        <source>投屏已结束且未恢复</source>
        <translation>投屏已结束且未恢复</translation>
    </message>
    <message>
        <source>新的录制文件无法写入：%1</source>
        <translation>新的录制文件无法写入：%1</translation>
    </message>
</context>
</TS>
