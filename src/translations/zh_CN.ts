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
    <name>AutomationSection</name>
    <message>
        <source>Automation interface</source>
        <translation>自动化接口</translation>
    </message>
    <message>
        <source>Serve scripts and CI jobs</source>
        <translation>为脚本和 CI 任务提供服务</translation>
    </message>
    <message>
        <source>Listening on %1:%2; only requests with the token are served</source>
        <translation>正在监听 %1:%2；只处理带令牌的请求</translation>
    </message>
    <message>
        <source>Off: nothing listens</source>
        <translation>已关闭：不监听任何端口</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>端口</translation>
    </message>
    <message>
        <source>Token</source>
        <translation>令牌</translation>
    </message>
    <message>
        <source>Anyone with the token can drive every phone; keep it secret</source>
        <translation>持有令牌者可以操控所有手机，请妥善保密</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>复制</translation>
    </message>
    <message>
        <source>Command line</source>
        <translation>命令行</translation>
    </message>
    <message>
        <source>varelctl on this PC finds the port and the token by itself</source>
        <translation>本机的 varelctl 会自动找到端口和令牌</translation>
    </message>
    <message>
        <source>Copy a test request</source>
        <translation>复制测试请求</translation>
    </message>
    <message>
        <source>cannot be made: see the log</source>
        <translation>无法生成：请查看日志</translation>
    </message>
</context>
<context>
    <name>CollectLogsWindow</name>
    <message>
        <source>Collect logs</source>
        <translation>收集日志</translation>
    </message>
    <message>
        <source>Collect logs: %1 succeeded, %2 failed</source>
        <translation>收集日志：%1 台成功，%2 台失败</translation>
    </message>
    <message>
        <source>Waiting</source>
        <translation>等待中</translation>
    </message>
    <message>
        <source>Collecting</source>
        <translation>收集中</translation>
    </message>
    <message>
        <source>Saved</source>
        <translation>已保存</translation>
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
        <source>Folder: %1</source>
        <translation>文件夹：%1</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>Open folder</source>
        <translation>打开文件夹</translation>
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
        <source>Live log</source>
        <translation>实时日志</translation>
    </message>
    <message>
        <source>Collect logs</source>
        <translation>收集日志</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>文件</translation>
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
    <name>DeviceVitalsInfo</name>
    <message>
        <source>%1 GB</source>
        <translation>%1 GB</translation>
    </message>
    <message>
        <source>%1 MB</source>
        <translation>%1 MB</translation>
    </message>
    <message>
        <source>%1 d %2 h</source>
        <translation>%1 天 %2 小时</translation>
    </message>
    <message>
        <source>%1 h %2 min</source>
        <translation>%1 小时 %2 分钟</translation>
    </message>
    <message>
        <source>charging</source>
        <translation>充电中</translation>
    </message>
    <message>
        <source>on charger, not charging</source>
        <translation>接着充电器，未充电</translation>
    </message>
    <message>
        <source>on battery</source>
        <translation>电池供电</translation>
    </message>
    <message>
        <source>%1 %, %2</source>
        <translation>%1 %，%2</translation>
    </message>
    <message>
        <source>Vitals not read yet</source>
        <translation>尚未读取状态</translation>
    </message>
    <message>
        <source>Battery</source>
        <translation>电池</translation>
    </message>
    <message>
        <source>Temp.</source>
        <translation>温度</translation>
    </message>
    <message>
        <source>%1 °C</source>
        <translation>%1 °C</translation>
    </message>
    <message>
        <source>Data free</source>
        <translation>数据区可用</translation>
    </message>
    <message>
        <source>Shared free</source>
        <translation>共享存储可用</translation>
    </message>
    <message>
        <source>Uptime</source>
        <translation>开机时长</translation>
    </message>
    <message>
        <source>Android</source>
        <translation>安卓</translation>
    </message>
    <message>
        <source>%1 (API %2)</source>
        <translation>%1（API %2）</translation>
    </message>
    <message>
        <source>USB port</source>
        <translation>USB 端口</translation>
    </message>
    <message>
        <source>Slot</source>
        <translation>机位</translation>
    </message>
    <message>
        <source>rack place</source>
        <translation>机架位置</translation>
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
    <name>EmptyGridGuide</name>
    <message>
        <source>Turn on USB debugging on the phone: Settings → About phone → tap &quot;Build number&quot; seven times, then Settings → System → Developer options → &quot;USB debugging&quot;.</source>
        <translation>在手机上打开 USB 调试：设置 → 关于手机 → 连续点按“版本号”七次，然后在 设置 → 系统 → 开发者选项 中打开“USB 调试”。</translation>
    </message>
    <message>
        <source>Connect the phone by USB. When it asks &quot;Allow USB debugging?&quot;, tick &quot;Always allow from this computer&quot; and tap Allow.</source>
        <translation>用 USB 线连接手机。手机询问“允许 USB 调试吗？”时，勾选“一律允许使用这台计算机进行调试”，再点“允许”。</translation>
    </message>
    <message>
        <source>For Wi-Fi adb: with the phone on USB, press &quot;Scan wifi&quot; in the sidebar; the phone and this computer must be on the same network.</source>
        <translation>无线 adb：手机连着 USB 时，点侧栏的“扫描无线”；手机和这台计算机须在同一网络中。</translation>
    </message>
    <message>
        <source>Unauthorized: unlock the phone. Its screen asks &quot;Allow USB debugging?&quot; and shows this computer&apos;s key fingerprint; tick &quot;Always allow from this computer&quot; and tap Allow.</source>
        <translation>未授权：解锁手机。手机屏幕会询问“允许 USB 调试吗？”并显示这台计算机的密钥指纹；勾选“一律允许使用这台计算机进行调试”，再点“允许”。</translation>
    </message>
    <message>
        <source>Offline: unlock the phone and answer any prompt on its screen; if it stays offline, plug the cable in again (Wi-Fi adb: connect again through &quot;Scan wifi&quot;).</source>
        <translation>离线：解锁手机并回应屏幕上的提示；仍然离线时，重新插拔 USB 线（无线 adb：通过“扫描无线”重新连接）。</translation>
    </message>
    <message>
        <source>No phone is connected</source>
        <translation>没有连接手机</translation>
    </message>
    <message>
        <source>No phone can be used yet</source>
        <translation>还没有可用的手机</translation>
    </message>
    <message>
        <source>Unauthorized: %1, offline: %2</source>
        <translation>未授权: %1，离线: %2</translation>
    </message>
    <message>
        <source>The whole guide: &quot;Real phones&quot; in the README&apos;s operator&apos;s guide (README.md).</source>
        <translation>完整说明：README.md 操作指南中的“Real phones”一节。</translation>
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
    <message>
        <source>Battery</source>
        <translation>电池</translation>
    </message>
    <message>
        <source>Temp.</source>
        <translation>温度</translation>
    </message>
    <message>
        <source>Free</source>
        <translation>可用空间</translation>
    </message>
    <message>
        <source>Android</source>
        <translation>安卓</translation>
    </message>
    <message>
        <source>USB port</source>
        <translation>USB 端口</translation>
    </message>
    <message>
        <source>Recovery</source>
        <translation>自动恢复</translation>
    </message>
    <message>
        <source>Needs attention (%1)</source>
        <translation>需要人工处理（%1）</translation>
    </message>
    <message>
        <source>%1 %</source>
        <translation>%1 %</translation>
    </message>
    <message>
        <source>%1 °C</source>
        <translation>%1 °C</translation>
    </message>
    <message>
        <source>%1 GB</source>
        <translation>%1 GB</translation>
    </message>
    <message>
        <source>%1 MB</source>
        <translation>%1 MB</translation>
    </message>
    <message>
        <source>Export CSV</source>
        <translation>导出 CSV</translation>
    </message>
    <message>
        <source>Saved to %1</source>
        <translation>已保存到 %1</translation>
    </message>
    <message>
        <source>Not saved: %1</source>
        <translation>未保存：%1</translation>
    </message>
    <message>
        <source>Slot</source>
        <translation>机位</translation>
    </message>
    <message>
        <source>Hub %1: %2 phones left at %3 (%4)</source>
        <translation>集线器 %1：%2 台手机于 %3 断开（%4）</translation>
    </message>
</context>
<context>
    <name>FileListHeader</name>
    <message>
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>大小</translation>
    </message>
    <message>
        <source>Modified</source>
        <translation>修改时间</translation>
    </message>
    <message>
        <source>Permissions</source>
        <translation>权限</translation>
    </message>
    <message>
        <source>Owner</source>
        <translation>所有者</translation>
    </message>
</context>
<context>
    <name>FileManagerWindow</name>
    <message>
        <source>Files of %1</source>
        <translation>%1 的文件</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>文件</translation>
    </message>
    <message>
        <source>Delete &quot;%1&quot; from the phone? This cannot be undone.</source>
        <translation>从手机删除“%1”？删除后无法恢复。</translation>
    </message>
    <message>
        <source>Delete %1 items from the phone? This cannot be undone.</source>
        <translation>从手机删除这 %1 项？删除后无法恢复。</translation>
    </message>
    <message>
        <source>Please choose a directory</source>
        <translation>请选择文件夹</translation>
    </message>
    <message>
        <source>%1 done, %2 failed</source>
        <translation>%1 个完成，%2 个失败</translation>
    </message>
    <message>
        <source>Pulled to %1</source>
        <translation>已拉取到 %1</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>后退</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>上一级</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>刷新</translation>
    </message>
    <message>
        <source>New folder</source>
        <translation>新建文件夹</translation>
    </message>
    <message>
        <source>Push files</source>
        <translation>推送文件</translation>
    </message>
    <message>
        <source>Pull</source>
        <translation>拉取</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>重命名</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>No file dialog here; drop the files on this window instead</source>
        <translation>此处没有文件对话框，请把文件拖到此窗口</translation>
    </message>
    <message>
        <source>Select file</source>
        <translation>选择文件</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>所有文件 (*)</translation>
    </message>
    <message>
        <source>Loading…</source>
        <translation>正在读取…</translation>
    </message>
    <message>
        <source>This folder is empty</source>
        <translation>此文件夹为空</translation>
    </message>
    <message numerus="yes">
        <source>%n item(s)</source>
        <translation>
            <numerusform>%n 项</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n selected</source>
        <translation>
            <numerusform>已选 %n 项</numerusform>
        </translation>
    </message>
    <message>
        <source>Pull to: %1</source>
        <translation>拉取到：%1</translation>
    </message>
    <message>
        <source>Change…</source>
        <translation>更改…</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>打开</translation>
    </message>
    <message>
        <source>Folder name</source>
        <translation>文件夹名称</translation>
    </message>
</context>
<context>
    <name>FileTransfersPanel</name>
    <message>
        <source>%1 of %2 done, %3 failed</source>
        <translation>%2 个中 %1 个完成，%3 个失败</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>Waiting</source>
        <translation>等待中</translation>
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
        <source>Cancelled</source>
        <translation>已取消</translation>
    </message>
</context>
<context>
    <name>FleetSection</name>
    <message>
        <source>Fleet health</source>
        <translation>设备健康</translation>
    </message>
    <message>
        <source>Read battery, heat and storage every</source>
        <translation>读取电池、温度和存储的间隔</translation>
    </message>
    <message>
        <source>A few phones at a time, with cheap shell commands</source>
        <translation>每次读取少数几台手机，只用轻量的命令</translation>
    </message>
    <message>
        <source>s</source>
        <translation>秒</translation>
    </message>
    <message>
        <source>Battery temperature warning / critical</source>
        <translation>电池温度警告 / 严重</translation>
    </message>
    <message>
        <source>°C</source>
        <translation>°C</translation>
    </message>
    <message>
        <source>Battery low when not charging, at or under</source>
        <translation>未充电且电量不高于此值时为电量低</translation>
    </message>
    <message>
        <source>Storage nearly full under</source>
        <translation>可用空间低于此值时为存储将满</translation>
    </message>
    <message>
        <source>MB free</source>
        <translation>MB</translation>
    </message>
    <message>
        <source>Battery wear: held at 100 % on a charger for over</source>
        <translation>电池损耗：接着充电器保持 100 % 超过</translation>
    </message>
    <message>
        <source>h</source>
        <translation>小时</translation>
    </message>
    <message>
        <source>Stop mirroring a critically hot phone until it cools</source>
        <translation>手机严重过热时停止投屏，降温后恢复</translation>
    </message>
    <message>
        <source>min</source>
        <translation>分钟</translation>
    </message>
    <message>
        <source>Recovery steps across the farm per minute, at most</source>
        <translation>全部手机每分钟最多恢复步骤数</translation>
    </message>
    <message>
        <source>Recover a stuck phone after</source>
        <translation>手机卡住多久后自动恢复</translation>
    </message>
    <message>
        <source>Offline, unauthorized or failing to mirror: reconnect first, then (if allowed) reboot, then mark it as needing attention</source>
        <translation>离线、未授权或投屏失败：先重新连接，再（允许时）重启，最后标记为需要人工处理</translation>
    </message>
    <message>
        <source>Recovery may reboot a phone</source>
        <translation>自动恢复可重启手机</translation>
    </message>
    <message>
        <source>Only a phone that answers but keeps failing to mirror</source>
        <translation>仅限能响应但一直投屏失败的手机</translation>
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
    <name>LogWindow</name>
    <message>
        <source>Verbose</source>
        <translation>详细</translation>
    </message>
    <message>
        <source>Debug</source>
        <translation>调试</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>信息</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Fatal</source>
        <translation>致命</translation>
    </message>
    <message>
        <source>Live log</source>
        <translation>实时日志</translation>
    </message>
    <message>
        <source>Connecting…</source>
        <translation>正在连接…</translation>
    </message>
    <message>
        <source>Paused: lines are still kept</source>
        <translation>已暂停：日志仍在保留</translation>
    </message>
    <message>
        <source>Live</source>
        <translation>实时</translation>
    </message>
    <message>
        <source>The phone has disconnected; waiting for it to return</source>
        <translation>手机已断开，等待它重新连接</translation>
    </message>
    <message>
        <source>Stopped</source>
        <translation>已停止</translation>
    </message>
    <message>
        <source>Log saved to %1</source>
        <translation>日志已保存到 %1</translation>
    </message>
    <message>
        <source>Log not saved: %1</source>
        <translation>日志未保存：%1</translation>
    </message>
    <message>
        <source>Tag</source>
        <translation>标签</translation>
    </message>
    <message>
        <source>Regular expression</source>
        <translation>正则表达式</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>文本</translation>
    </message>
    <message>
        <source>Regex</source>
        <translation>正则</translation>
    </message>
    <message>
        <source>Resume</source>
        <translation>继续</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>暂停</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>清空</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>No line matches the filters</source>
        <translation>没有符合筛选条件的日志</translation>
    </message>
    <message>
        <source>No lines yet</source>
        <translation>暂无日志</translation>
    </message>
    <message>
        <source>%1 shown of %2 kept</source>
        <translation>显示 %1 行，共保留 %2 行</translation>
    </message>
</context>
<context>
    <name>LogsSection</name>
    <message>
        <source>Phone logs</source>
        <translation>手机日志</translation>
    </message>
    <message>
        <source>Lines a live log keeps</source>
        <translation>实时日志保留行数</translation>
    </message>
    <message>
        <source>Older lines make room for new ones (1000 to 2000000)</source>
        <translation>超出时丢弃最早的行（1000 到 2000000）</translation>
    </message>
    <message>
        <source>Log folder</source>
        <translation>日志文件夹</translation>
    </message>
    <message>
        <source>Empty: VarelLogs in the documents folder</source>
        <translation>留空：文档文件夹中的 VarelLogs</translation>
    </message>
    <message>
        <source>Bug report with collected logs</source>
        <translation>收集日志时附带错误报告</translation>
    </message>
    <message>
        <source>A real phone takes minutes for each report</source>
        <translation>真机生成每份报告需要几分钟</translation>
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
    <message>
        <source>Enter a width and a height, or restore the phone defaults</source>
        <translation>请填写宽和高，或恢复手机默认</translation>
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
    <message>
        <source>Phone %1</source>
        <translation>手机 %1</translation>
    </message>
    <message>
        <source>%1 cooled down (%2)</source>
        <translation>%1 已降温（%2）</translation>
    </message>
    <message>
        <source>%1 is hot: %2</source>
        <translation>%1 温度过高：%2</translation>
    </message>
    <message>
        <source>%1 is critically hot: %2</source>
        <translation>%1 严重过热：%2</translation>
    </message>
    <message>
        <source>%1: battery low and not charging (%2)</source>
        <translation>%1：电量低且未充电（%2）</translation>
    </message>
    <message>
        <source>%1: storage nearly full (%2 free)</source>
        <translation>%1：存储将满（剩余 %2）</translation>
    </message>
    <message>
        <source>%1 has been held full on its charger for over a day</source>
        <translation>%1 已接着充电器满电超过一天</translation>
    </message>
    <message>
        <source>Hot: %1</source>
        <translation>过热：%1</translation>
    </message>
    <message>
        <source>Battery low: %1</source>
        <translation>电量低：%1</translation>
    </message>
    <message>
        <source>Storage low: %1</source>
        <translation>存储将满：%1</translation>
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
        <source>Collect logs</source>
        <translation>收集日志</translation>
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
    <message>
        <source>Phones at once</source>
        <translation>同时设备数</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>没有选中设备</source>
        <translation>没有选中设备</translation>
    </message>
    <message>
        <source>无法创建文件夹：%1</source>
        <translation>无法创建文件夹：%1</translation>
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
    <message>
        <source>Phones worked on at once</source>
        <translation>同时操作的设备数</translation>
    </message>
    <message>
        <source>Batch commands, file sends and installs run on this many phones at the same time, each phone&apos;s commands in order; 1 runs one command at a time</source>
        <translation>批量命令、发送文件和安装在这么多台设备上同时进行，每台设备的命令仍按顺序执行；1 表示一次只执行一条命令</translation>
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
        <source>Files</source>
        <translation>文件</translation>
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
    <name>TileStateHint</name>
    <message>
        <source>Allow USB debugging on the phone&apos;s screen</source>
        <translation>请在手机屏幕上允许 USB 调试</translation>
    </message>
    <message>
        <source>Unlock the phone or plug it in again</source>
        <translation>请解锁手机或重新插拔</translation>
    </message>
    <message>
        <source>The phone has not allowed this computer yet. Unlock it: its screen asks &quot;Allow USB debugging?&quot; and shows this computer&apos;s key fingerprint. Tick &quot;Always allow from this computer&quot; and tap Allow. No question on the screen? Plug the cable in again, or turn USB debugging off and on.</source>
        <translation>手机还没有允许这台计算机。请解锁手机：屏幕会询问“允许 USB 调试吗？”并显示这台计算机的密钥指纹。勾选“一律允许使用这台计算机进行调试”，再点“允许”。屏幕上没有询问？请重新插拔 USB 线，或关闭再打开 USB 调试。</translation>
    </message>
    <message>
        <source>adb sees the phone but gets no answer from it. Unlock it and answer any prompt on its screen; if it stays offline, plug the cable in again, or for Wi-Fi adb connect it again through &quot;Scan wifi&quot;.</source>
        <translation>adb 能看到手机，但手机没有应答。请解锁手机并回应屏幕上的提示；仍然离线时，重新插拔 USB 线，无线 adb 则通过“扫描无线”重新连接。</translation>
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
    <name>VitalsBadge</name>
    <message>
        <source>Needs attention</source>
        <translation>需要处理</translation>
    </message>
    <message>
        <source>%1 °C</source>
        <translation>%1 °C</translation>
    </message>
    <message>
        <source>%1 %</source>
        <translation>%1 %</translation>
    </message>
    <message>
        <source>Storage</source>
        <translation>存储</translation>
    </message>
    <message>
        <source>Needs attention: automatic recovery tried %1</source>
        <translation>需要人工处理：已自动尝试 %1</translation>
    </message>
    <message>
        <source>Critically hot: %1 °C</source>
        <translation>严重过热：%1 °C</translation>
    </message>
    <message>
        <source>Hot: %1 °C</source>
        <translation>过热：%1 °C</translation>
    </message>
    <message>
        <source>Battery low and not charging: %1 %</source>
        <translation>电量低且未充电：%1 %</translation>
    </message>
    <message>
        <source>Storage nearly full: %1 MB free</source>
        <translation>存储将满：剩余 %1 MB</translation>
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
    <name>files::FileManagerViewModel</name>
    <message>
        <source>无法读取此文件夹</source>
        <translation>无法读取此文件夹</translation>
    </message>
    <message>
        <source>没有设备</source>
        <translation>没有设备</translation>
    </message>
    <message>
        <source>上一个操作仍在进行</source>
        <translation>上一个操作仍在进行</translation>
    </message>
    <message>
        <source>请先选择文件</source>
        <translation>请先选择文件</translation>
    </message>
    <message>
        <source>无法创建本地文件夹：%1</source>
        <translation>无法创建本地文件夹：%1</translation>
    </message>
    <message>
        <source>部分内容无法读取</source>
        <translation>部分内容无法读取</translation>
    </message>
    <message>
        <source>本地文件不存在</source>
        <translation>本地文件不存在</translation>
    </message>
    <message>
        <source>手机上已有同名文件</source>
        <translation>手机上已有同名文件</translation>
    </message>
    <message>
        <source>名称不能为空，也不能含有 /</source>
        <translation>名称不能为空，也不能含有 /</translation>
    </message>
    <message>
        <source>已有同名的文件或文件夹：%1</source>
        <translation>已有同名的文件或文件夹：%1</translation>
    </message>
    <message>
        <source>名称没有改变</source>
        <translation>名称没有改变</translation>
    </message>
    <message>
        <source>文件不在此文件夹中：%1</source>
        <translation>文件不在此文件夹中：%1</translation>
    </message>
    <message>
        <source>部分文件失败：%1</source>
        <translation>部分文件失败：%1</translation>
    </message>
    <message>
        <source>已拉取</source>
        <translation>已拉取</translation>
    </message>
</context>
<context>
    <name>logs::LogViewModel</name>
    <message>
        <source>正则表达式无效：%1</source>
        <translation>正则表达式无效：%1</translation>
    </message>
    <message>
        <source>未指定文件</source>
        <translation>未指定文件</translation>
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
