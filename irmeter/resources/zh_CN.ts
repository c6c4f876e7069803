<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>AssetDialog</name>
    <message>
        <source>Asset</source>
        <translation>设备</translation>
    </message>
    <message>
        <source>Asset ID</source>
        <translation>设备编号</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>描述</translation>
    </message>
    <message>
        <source>Location</source>
        <translation>位置</translation>
    </message>
    <message>
        <source>Operator</source>
        <translation>操作员</translation>
    </message>
    <message>
        <source>Ambient temperature (°C)</source>
        <translation>环境温度 (°C)</translation>
    </message>
    <message>
        <source>Humidity (%)</source>
        <translation>湿度 (%)</translation>
    </message>
    <message>
        <source>Winding temperature (°C)</source>
        <translation>绕组温度 (°C)</translation>
    </message>
    <message>
        <source>Asset type</source>
        <translation>设备类型</translation>
    </message>
    <message>
        <source>Thermal class</source>
        <translation>绝缘等级</translation>
    </message>
    <message>
        <source>Rated voltage (kV)</source>
        <translation>额定电压 (kV)</translation>
    </message>
    <message>
        <source>Minimum resistance (MΩ)</source>
        <translation>最低电阻 (MΩ)</translation>
    </message>
</context>
<context>
    <name>DlgOption</name>
    <message>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>语言</translation>
    </message>
    <message>
        <source>Sample Points</source>
        <translation>采样点数</translation>
    </message>
    <message>
        <source>Infinite</source>
        <translation>无限制</translation>
    </message>
    <message>
        <source>Sample Interval</source>
        <translation>采样间隔</translation>
    </message>
    <message>
        <source>mS</source>
        <translation>毫秒</translation>
    </message>
    <message>
        <source>Record data only at test time</source>
        <translation>仅在测试时记录数据</translation>
    </message>
    <message>
        <source>Reconnect when the cable returns</source>
        <translation>电缆恢复后自动重新连接</translation>
    </message>
    <message>
        <source>Journal</source>
        <translation>记录日志</translation>
    </message>
    <message>
        <source>Keep sessions for</source>
        <translation>会话保留时长</translation>
    </message>
    <message>
        <source>No limit</source>
        <translation>不限</translation>
    </message>
    <message>
        <source> days</source>
        <translation> 天</translation>
    </message>
    <message>
        <source>Keep at most</source>
        <translation>最多保留</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>MQTT</source>
        <translation>MQTT</translation>
    </message>
    <message>
        <source>Publish readings to an MQTT broker</source>
        <translation>将读数发布到 MQTT 代理</translation>
    </message>
    <message>
        <source>Broker URL</source>
        <translation>代理地址</translation>
    </message>
    <message>
        <source>Tester name</source>
        <translation>测试仪名称</translation>
    </message>
    <message>
        <source>Credentials file</source>
        <translation>凭据文件</translation>
    </message>
    <message>
        <source>CA file</source>
        <translation>CA 证书文件</translation>
    </message>
    <message>
        <source>host name</source>
        <translation>主机名</translation>
    </message>
    <message>
        <source>anonymous</source>
        <translation>匿名</translation>
    </message>
    <message>
        <source>system certificates</source>
        <translation>系统证书</translation>
    </message>
</context>
<context>
    <name>TemplateWindow</name>
    <message>
        <source>TemplateWindow</source>
        <translation>绝缘电阻测试仪</translation>
    </message>
    <message>
        <source>Exporting...</source>
        <translation>正在导出...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Vset:</source>
        <translation>设定电压:</translation>
    </message>
    <message>
        <source>0 V</source>
        <translation>0 V</translation>
    </message>
    <message>
        <source>Vout:</source>
        <translation>输出电压:</translation>
    </message>
    <message>
        <source>LC:</source>
        <translation>漏电流:</translation>
    </message>
    <message>
        <source>0 uA</source>
        <translation>0 uA</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>RES1:</source>
        <translation>电阻1:</translation>
    </message>
    <message>
        <source>RES2:</source>
        <translation>电阻2:</translation>
    </message>
    <message>
        <source>Time:</source>
        <translation>时间:</translation>
    </message>
    <message>
        <source>Live</source>
        <translation>实时</translation>
    </message>
    <message>
        <source>Stored</source>
        <translation>存储</translation>
    </message>
    <message>
        <source>IR</source>
        <translation>绝缘电阻</translation>
    </message>
    <message>
        <source>TIME</source>
        <translation>定时</translation>
    </message>
    <message>
        <source>PI</source>
        <translation>极化指数</translation>
    </message>
    <message>
        <source>DAR</source>
        <translation>吸收比</translation>
    </message>
    <message>
        <source>COMP</source>
        <translation>比较</translation>
    </message>
    <message>
        <source>CAP</source>
        <translation>电容</translation>
    </message>
    <message>
        <source>VOLT</source>
        <translation>电压</translation>
    </message>
    <message>
        <source>RES</source>
        <translation>电阻</translation>
    </message>
    <message>
        <source>Tab 1</source>
        <translation>标签 1</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>开始</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>暂停</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>选项</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>清除</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>导出</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>No.</source>
        <translation>序号</translation>
    </message>
    <message>
        <source>Date/Time</source>
        <translation>日期/时间</translation>
    </message>
    <message>
        <source>Mode</source>
        <translation>模式</translation>
    </message>
    <message>
        <source>LC</source>
        <translation>漏电流</translation>
    </message>
    <message>
        <source>V-Set</source>
        <translation>设定电压</translation>
    </message>
    <message>
        <source>V-Out</source>
        <translation>输出电压</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>时间</translation>
    </message>
    <message>
        <source>Time-Set</source>
        <translation>设定时间</translation>
    </message>
    <message>
        <source>RES1</source>
        <translation>电阻1</translation>
    </message>
    <message>
        <source>RES2</source>
        <translation>电阻2</translation>
    </message>
    <message>
        <source>Time-Set1</source>
        <translation>设定时间1</translation>
    </message>
    <message>
        <source>Time-Set2</source>
        <translation>设定时间2</translation>
    </message>
    <message>
        <source>RES-COMP</source>
        <translation>比较电阻</translation>
    </message>
    <message>
        <source>Result</source>
        <translation>结果</translation>
    </message>
    <message>
        <source>ACDC</source>
        <translation>交流/直流</translation>
    </message>
    <message>
        <source>Are you sure you want to clear all data?</source>
        <translation>确定要清除所有数据吗？</translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>另存为</translation>
    </message>
    <message>
        <source>The data is exported successfully.<byte value="xd"/>
Do you want to open this file?</source>
        <translation>数据导出成功。<byte value="xd"/>
是否打开此文件？</translation>
    </message>
    <message>
        <source>The data is exported failed.</source>
        <translation>数据导出失败。</translation>
    </message>
    <message>
        <source>No valid device found.</source>
        <translation>未找到有效的设备。</translation>
    </message>
    <message>
        <source>Choose the Device</source>
        <translation>选择设备</translation>
    </message>
    <message>
        <source>Failed to open device.</source>
        <translation>打开设备失败。</translation>
    </message>
    <message>
        <source>Data communication error.The equipment may have been disconnected.</source>
        <translation>数据通信错误。设备可能已断开连接。</translation>
    </message>
    <message>
        <source>Cable lost - waiting for it to return</source>
        <translation>电缆已断开 - 正在等待重新连接</translation>
    </message>
    <message>
        <source>Reconnected after a gap of %1 s</source>
        <translation>已重新连接，中断了 %1 秒</translation>
    </message>
    <message>
        <source>Chinese</source>
        <translation>中文</translation>
    </message>
    <message>
        <source>English</source>
        <translation>英文</translation>
    </message>
    <message>
        <source>The chart is exported successfully.<byte value="xd"/>
Do you want to open this file?</source>
        <translation>图表导出成功。<byte value="xd"/>
是否打开此文件？</translation>
    </message>
    <message>
        <source>The chart is exported failed.</source>
        <translation>图表导出失败。</translation>
    </message>
    <message>
        <source>RES-COMP:</source>
        <translation>比较电阻:</translation>
    </message>
    <message>
        <source>Result:</source>
        <translation>结果:</translation>
    </message>
    <message>
        <source>Time-Set:</source>
        <translation>设定时间:</translation>
    </message>
    <message>
        <source>Time-Set1:</source>
        <translation>设定时间1:</translation>
    </message>
    <message>
        <source>Time-Set2:</source>
        <translation>设定时间2:</translation>
    </message>
    <message>
        <source>Live readings, tables and trend plot of a USB-connected insulation-resistance tester.</source>
        <translation>USB 绝缘电阻测试仪的实时读数、数据表和趋势图。</translation>
    </message>
    <message>
        <source>Attach a virtual tester and open it at start.</source>
        <translation>连接一台虚拟测试仪并在启动时打开。</translation>
    </message>
    <message>
        <source>Play a USB capture of a tester session into the window.</source>
        <translation>在窗口中回放测试仪会话的 USB 抓包文件。</translation>
    </message>
    <message>
        <source>FILE</source>
        <translation>文件</translation>
    </message>
    <message>
        <source>%1: the capture holds no readings of this tester.</source>
        <translation>%1:该抓包文件不含本测试仪的读数。</translation>
    </message>
    <message>
        <source>DAR:</source>
        <translation>吸收比:</translation>
    </message>
    <message>
        <source>PI:</source>
        <translation>极化指数:</translation>
    </message>
    <message>
        <source>PASS</source>
        <translation>合格</translation>
    </message>
    <message>
        <source>FAIL</source>
        <translation>不合格</translation>
    </message>
    <message>
        <source>Test report</source>
        <translation>测试报告</translation>
    </message>
    <message>
        <source>IR</source>
        <comment>mode name</comment>
        <translation>绝缘电阻</translation>
    </message>
    <message>
        <source>Time</source>
        <comment>mode name</comment>
        <translation>定时</translation>
    </message>
    <message>
        <source>PI</source>
        <comment>mode name</comment>
        <translation>极化指数</translation>
    </message>
    <message>
        <source>DAR</source>
        <comment>mode name</comment>
        <translation>吸收比</translation>
    </message>
    <message>
        <source>COMP</source>
        <comment>mode name</comment>
        <translation>比较</translation>
    </message>
    <message>
        <source>CAP</source>
        <comment>mode name</comment>
        <translation>电容</translation>
    </message>
    <message>
        <source>VOLT</source>
        <comment>mode name</comment>
        <translation>电压</translation>
    </message>
    <message>
        <source>RES</source>
        <comment>mode name</comment>
        <translation>电阻</translation>
    </message>
    <message>
        <source>The journal file was damaged. It has been moved to %1 and a new journal was started.</source>
        <translation>日志文件已损坏，已移至 %1，并已新建日志。</translation>
    </message>
    <message>
        <source>The journal file was locked by another program. It has been moved to %1 and a new journal was started.</source>
        <translation>日志文件被其他程序锁定，已移至 %1，并已新建日志。</translation>
    </message>
    <message>
        <source>The journal cannot be used (%1). Readings are kept in memory only.</source>
        <translation>无法使用日志（%1）。读数仅保存在内存中。</translation>
    </message>
    <message>
        <source>The disk is full: readings are no longer saved to the journal. They are kept in memory only.</source>
        <translation>磁盘已满：读数不再保存到日志，仅保存在内存中。</translation>
    </message>
    <message>
        <source>The journal cannot be written (%1). Readings are kept in memory only.</source>
        <translation>无法写入日志（%1）。读数仅保存在内存中。</translation>
    </message>
    <message numerus="yes">
        <source>The session started %1 on %2 was not ended properly (%n reading(s) saved). Do you want to restore it?</source>
        <translation>
            <numerusform>于 %1 在 %2 上开始的会话未正常结束（已保存 %n 个读数）。是否恢复该会话？</numerusform>
        </translation>
    </message>
    <message>
        <source>The session could not be read from the journal.</source>
        <translation>无法从日志中读取该会话。</translation>
    </message>
    <message>
        <source>A past session is shown. Clear the tables and start a new session?</source>
        <translation>当前显示的是过去的会话。是否清空表格并开始新的会话？</translation>
    </message>
    <message>
        <source>Stop the recording before opening a past session.</source>
        <translation>请先停止记录，再打开过去的会话。</translation>
    </message>
    <message>
        <source>Sessions</source>
        <translation>会话</translation>
    </message>
    <message>
        <source>Started</source>
        <translation>开始时间</translation>
    </message>
    <message>
        <source>Program</source>
        <translation>程序</translation>
    </message>
    <message>
        <source>Cable</source>
        <translation>连接线</translation>
    </message>
    <message>
        <source>Readings</source>
        <translation>读数</translation>
    </message>
    <message>
        <source>Events</source>
        <translation>事件</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>打开</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>stored %1: %2</source>
        <translation>存储 %1：%2</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1：%2</translation>
    </message>
    <message>
        <source> (not ended)</source>
        <translation>（未正常结束）</translation>
    </message>
    <message>
        <source>A session that has not ended cannot be deleted.</source>
        <translation>未结束的会话不能删除。</translation>
    </message>
    <message>
        <source>Delete this session and its readings?</source>
        <translation>删除该会话及其读数？</translation>
    </message>
    <message>
        <source>MQTT: publishing to %1</source>
        <translation>MQTT：正在发布到 %1</translation>
    </message>
    <message>
        <source>MQTT: broker lost - readings wait for it (%1)</source>
        <translation>MQTT：与代理的连接已断开，读数等待恢复（%1）</translation>
    </message>
    <message>
        <source>MQTT: not publishing - %1</source>
        <translation>MQTT：未发布 - %1</translation>
    </message>
</context>
<context>
    <name>TestListModel</name>
    <message>
        <source>%1 (memory)</source>
        <translation>%1（存储）</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>开始</translation>
    </message>
    <message>
        <source>Mode</source>
        <translation>模式</translation>
    </message>
    <message>
        <source>Voltage</source>
        <translation>电压</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>时长</translation>
    </message>
    <message>
        <source>Final resistance</source>
        <translation>最终电阻</translation>
    </message>
    <message>
        <source>DAR</source>
        <translation>吸收比</translation>
    </message>
    <message>
        <source>PI</source>
        <translation>极化指数</translation>
    </message>
    <message>
        <source>Assessment</source>
        <translation>评定</translation>
    </message>
</context>
<context>
    <name>TestReport</name>
    <message>
        <source>PASS</source>
        <translation>合格</translation>
    </message>
    <message>
        <source>FAIL</source>
        <translation>不合格</translation>
    </message>
    <message>
        <source>Not assessed</source>
        <translation>未评定</translation>
    </message>
    <message>
        <source>Minimum resistance set by the user: %1 MΩ</source>
        <translation>用户设定的最低电阻：%1 MΩ</translation>
    </message>
    <message>
        <source>Thermal class %1: PI of at least %2</source>
        <translation>绝缘等级 %1：极化指数不低于 %2</translation>
    </message>
    <message>
        <source>not judged: the test has no 1-minute reading</source>
        <translation>未评定：测试没有 1 分钟读数</translation>
    </message>
    <message>
        <source>not judged: the rated voltage (kV) is not given</source>
        <translation>未评定：未给出额定电压 (kV)</translation>
    </message>
    <message>
        <source>not judged: the test has no PI</source>
        <translation>未评定：测试没有极化指数</translation>
    </message>
    <message>
        <source>not judged: R1min at 40 °C is %1 MΩ, above %2 MΩ</source>
        <translation>未评定：40 °C 时 R1min 为 %1 MΩ，高于 %2 MΩ</translation>
    </message>
    <message>
        <source>%1: measured %2, minimum %3</source>
        <translation>%1：测得 %2，最低 %3</translation>
    </message>
    <message>
        <source>IEEE Std 43-2013 guidance</source>
        <translation>IEEE Std 43-2013 指南</translation>
    </message>
    <message>
        <source>Windings made before about 1970, field windings: R1min at 40 °C of at least kV + 1 MΩ</source>
        <translation>约 1970 年以前制造的绕组、励磁绕组：40 °C 时 R1min 不低于 kV + 1 MΩ</translation>
    </message>
    <message>
        <source>DC armature and AC windings built after about 1970, form-wound coils: R1min at 40 °C of at least 100 MΩ</source>
        <translation>约 1970 年以后制造的直流电枢和交流绕组、成型线圈：40 °C 时 R1min 不低于 100 MΩ</translation>
    </message>
    <message>
        <source>Random-wound coils, form-wound coils rated below 1 kV: R1min at 40 °C of at least 5 MΩ</source>
        <translation>散嵌线圈、额定电压低于 1 kV 的成型线圈：40 °C 时 R1min 不低于 5 MΩ</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1 秒</translation>
    </message>
    <message>
        <source>%1 min</source>
        <translation>%1 分钟</translation>
    </message>
    <message>
        <source>IR</source>
        <translation>绝缘电阻</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>定时</translation>
    </message>
    <message>
        <source>PI</source>
        <translation>极化指数</translation>
    </message>
    <message>
        <source>DAR</source>
        <translation>吸收比</translation>
    </message>
    <message>
        <source>COMP</source>
        <translation>比较</translation>
    </message>
    <message>
        <source>Completed</source>
        <translation>已完成</translation>
    </message>
    <message>
        <source>Stopped before its set time</source>
        <translation>在设定时间前停止</translation>
    </message>
    <message>
        <source>Ended by a restart</source>
        <translation>因重新开始而结束</translation>
    </message>
    <message>
        <source>Ended by a change of mode</source>
        <translation>因切换模式而结束</translation>
    </message>
    <message>
        <source>No end received</source>
        <translation>未收到结束</translation>
    </message>
    <message>
        <source>Live readings</source>
        <translation>实时读数</translation>
    </message>
    <message>
        <source>Tester&apos;s memory</source>
        <translation>仪表存储</translation>
    </message>
    <message>
        <source>Winding made before about 1970, or field winding</source>
        <translation>约 1970 年以前制造的绕组，或励磁绕组</translation>
    </message>
    <message>
        <source>DC armature or AC winding built after about 1970, form-wound coils</source>
        <translation>约 1970 年以后制造的直流电枢或交流绕组，成型线圈</translation>
    </message>
    <message>
        <source>Random-wound coils, or form-wound coils below 1 kV</source>
        <translation>散嵌线圈，或低于 1 kV 的成型线圈</translation>
    </message>
    <message>
        <source>Cable</source>
        <translation>电缆</translation>
    </message>
    <message>
        <source>Transformer</source>
        <translation>变压器</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>其他</translation>
    </message>
    <message>
        <source>Not stated</source>
        <translation>未说明</translation>
    </message>
    <message>
        <source>Resistance</source>
        <translation>电阻</translation>
    </message>
    <message>
        <source>Over range</source>
        <translation>超量程</translation>
    </message>
    <message>
        <source>Time (min)</source>
        <translation>时间 (分钟)</translation>
    </message>
    <message>
        <source>Time (s)</source>
        <translation>时间 (秒)</translation>
    </message>
    <message>
        <source>Resistance (MΩ)</source>
        <translation>电阻 (MΩ)</translation>
    </message>
    <message>
        <source>No test to report.</source>
        <translation>没有可报告的测试。</translation>
    </message>
    <message>
        <source>Cannot write %1: %2</source>
        <translation>无法写入 %1：%2</translation>
    </message>
    <message>
        <source>Insulation test report</source>
        <translation>绝缘测试报告</translation>
    </message>
    <message>
        <source>the PDF could not be started</source>
        <translation>无法开始生成 PDF</translation>
    </message>
    <message>
        <source>Asset %1 · test %2 of %3 · printed %4</source>
        <translation>设备 %1 · 第 %2 项测试（共 %3 项）· 打印于 %4</translation>
    </message>
    <message>
        <source>Asset</source>
        <translation>设备</translation>
    </message>
    <message>
        <source>Asset ID</source>
        <translation>设备编号</translation>
    </message>
    <message>
        <source>Location</source>
        <translation>位置</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>描述</translation>
    </message>
    <message>
        <source>Operator</source>
        <translation>操作员</translation>
    </message>
    <message>
        <source>Ambient temperature</source>
        <translation>环境温度</translation>
    </message>
    <message>
        <source>Humidity</source>
        <translation>湿度</translation>
    </message>
    <message>
        <source>Winding temperature</source>
        <translation>绕组温度</translation>
    </message>
    <message>
        <source>Thermal class</source>
        <translation>绝缘等级</translation>
    </message>
    <message>
        <source>Asset type</source>
        <translation>设备类型</translation>
    </message>
    <message>
        <source>Rated voltage</source>
        <translation>额定电压</translation>
    </message>
    <message>
        <source>Minimum resistance</source>
        <translation>最低电阻</translation>
    </message>
    <message>
        <source>Instrument</source>
        <translation>仪表</translation>
    </message>
    <message>
        <source>Model</source>
        <translation>型号</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>版本</translation>
    </message>
    <message>
        <source>Cable serial</source>
        <translation>数据线序列号</translation>
    </message>
    <message>
        <source>Test</source>
        <translation>测试</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>开始</translation>
    </message>
    <message>
        <source>Mode</source>
        <translation>模式</translation>
    </message>
    <message>
        <source>Readings from</source>
        <translation>读数来源</translation>
    </message>
    <message>
        <source>End</source>
        <translation>结束</translation>
    </message>
    <message>
        <source>Test voltage</source>
        <translation>测试电压</translation>
    </message>
    <message>
        <source>%1 V set, %2 V output</source>
        <translation>设定 %1 V，输出 %2 V</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>时长</translation>
    </message>
    <message>
        <source> (set %1)</source>
        <translation>（设定 %1）</translation>
    </message>
    <message>
        <source>Readings</source>
        <translation>读数</translation>
    </message>
    <message>
        <source>The test has no reading at 15 s, 30 s, 1 min or 10 min.</source>
        <translation>该测试没有 15 秒、30 秒、1 分钟或 10 分钟的读数。</translation>
    </message>
    <message>
        <source>At 40 °C</source>
        <translation>40 °C 时</translation>
    </message>
    <message>
        <source>Results</source>
        <translation>结果</translation>
    </message>
    <message>
        <source>Final resistance</source>
        <translation>最终电阻</translation>
    </message>
    <message>
        <source>Leakage current</source>
        <translation>泄漏电流</translation>
    </message>
    <message>
        <source>KT (to 40 °C)</source>
        <translation>KT（换算到 40 °C）</translation>
    </message>
    <message>
        <source>R1min at 40 °C</source>
        <translation>40 °C 时 R1min</translation>
    </message>
    <message>
        <source>The values disagree</source>
        <translation>两值不一致</translation>
    </message>
    <message>
        <source>Ratio</source>
        <translation>比值</translation>
    </message>
    <message>
        <source>Tester</source>
        <translation>仪表</translation>
    </message>
    <message>
        <source>From the readings</source>
        <translation>由读数计算</translation>
    </message>
    <message>
        <source>DAR (60 s / 30 s)</source>
        <translation>吸收比 (60 秒 / 30 秒)</translation>
    </message>
    <message>
        <source>PI (10 min / 1 min)</source>
        <translation>极化指数 (10 分钟 / 1 分钟)</translation>
    </message>
    <message>
        <source>Assessment</source>
        <translation>评定</translation>
    </message>
    <message>
        <source>Verdict: %1</source>
        <translation>结论：%1</translation>
    </message>
    <message>
        <source>No rule applies to this asset type; set a minimum resistance to judge it.</source>
        <translation>此设备类型没有适用的规则；请设定最低电阻以进行评定。</translation>
    </message>
    <message>
        <source>No winding temperature given: resistances are judged as read.</source>
        <translation>未给出绕组温度：按读数评定电阻。</translation>
    </message>
    <message>
        <source>Source: %1. Temperature correction R40 = KT · RT, KT = 0.5^((40 − T) / 10).</source>
        <translation>依据：%1。温度换算 R40 = KT · RT，KT = 0.5^((40 − T) / 10)。</translation>
    </message>
</context>
<context>
    <name>TestReportPage</name>
    <message>
        <source>Test report</source>
        <translation>测试报告</translation>
    </message>
    <message>
        <source>Asset...</source>
        <translation>设备...</translation>
    </message>
    <message>
        <source>Write PDF...</source>
        <translation>生成 PDF...</translation>
    </message>
    <message>
        <source>Asset: %1 (%2)</source>
        <translation>设备：%1（%2）</translation>
    </message>
    <message>
        <source>The asset fields could not be remembered: %1</source>
        <translation>无法保存设备信息：%1</translation>
    </message>
    <message>
        <source>No insulation test has been recognised yet.</source>
        <translation>尚未识别到绝缘测试。</translation>
    </message>
    <message>
        <source>PDF files (*.pdf)</source>
        <translation>PDF 文件 (*.pdf)</translation>
    </message>
    <message>
        <source>The test report could not be written.
%1</source>
        <translation>无法写入测试报告。
%1</translation>
    </message>
</context>
</TS>
