<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- Written by tools/write_ts.cpp from the program's catalogues: change those, not this file. -->
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>Moltravik</name>
    <message>
        <source>Jad文件生成器</source>
        <translation>Jad File Generator</translation>
    </message>
    <message>
        <source>生成Jad</source>
        <translation>Generate Jad</translation>
    </message>
    <message>
        <source>退 出</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>请选择cod所在文件夹：</source>
        <translation>Choose the cod folder:</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>Cod文件列表：</source>
        <translation>Cod files:</translation>
    </message>
    <message>
        <source>软件名称：</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>软件版本号：</source>
        <translation>Version:</translation>
    </message>
    <message>
        <source>软件说明：</source>
        <translation>Description:</translation>
    </message>
    <message>
        <source>供应商：</source>
        <translation>Vendor:</translation>
    </message>
    <message>
        <source>有问题或建议，欢迎来信：
moltravik@example.org</source>
        <translation>Questions or ideas? Write to:
moltravik@example.org</translation>
    </message>
    <message>
        <source>关于 Moltravik</source>
        <translation>About Moltravik</translation>
    </message>
    <message>
        <source>Moltravik 0.1b 版</source>
        <translation>Moltravik version 0.1b</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>说明：&#xd;
生成jad文件后，请把包括cod以及jad文件的整个文件夹拷贝到BB，之后通过BB的媒体管理器可以实现在手机上安装程序</source>
        <translation>Note:&#xd;
After generating the jad file, copy the whole folder with the cod and jad files to the BlackBerry, then install the program from the BlackBerry&apos;s media manager.</translation>
    </message>
    <message>
        <source>关于 Moltravik(&amp;A)...</source>
        <translation>&amp;About Moltravik...</translation>
    </message>
    <message>
        <source>请选择cod所在的文件夹:</source>
        <translation>Choose the folder that holds the cod files:</translation>
    </message>
    <message>
        <source>这个文件夹下没有cod文件，请选择正确目录！</source>
        <translation>There are no cod files in this folder. Please choose the right folder!</translation>
    </message>
    <message>
        <source>请填写软件信息完整后再生成jad文件！</source>
        <translation>Please fill in all of the software&apos;s details before generating the jad file!</translation>
    </message>
    <message>
        <source>版本号格式不正确，请确认版本号格式形如：xx.xx，其中x只能为数字！</source>
        <translation>The version number is not in the right form. It must look like xx.xx, where each x is a digit!</translation>
    </message>
    <message>
        <source>软件描述和厂商名称中不能含有换行符等控制字符！</source>
        <translation>The description and the vendor name must not contain line breaks or other control characters!</translation>
    </message>
    <message>
        <source>创建jad文件失败！</source>
        <translation>Could not create the jad file!</translation>
    </message>
    <message>
        <source>写入jad文件失败！</source>
        <translation>Could not write the jad file!</translation>
    </message>
    <message>
        <source>读取cod文件失败！</source>
        <translation>Could not read the cod file!</translation>
    </message>
    <message>
        <source>在文件夹【%s】下生成jad文件成功</source>
        <translation>The jad file was generated in folder 【%s】</translation>
    </message>
    <message>
        <source>Must be initialized</source>
        <translation>Must be initialized</translation>
    </message>
    <message>
        <source>Files not added</source>
        <translation>Files not added</translation>
    </message>
    <message>
        <source>Cannot finalize</source>
        <translation>Cannot finalize</translation>
    </message>
    <message>
        <source>列出的文件都不是可读的模块：软件名称、版本号和依赖保持不变</source>
        <translation>no listed file is a readable module: the name, version and dependencies stay as they are</translation>
    </message>
    <message>
        <source>主模块无法读取：软件名称、版本号和创建时间保持不变</source>
        <translation>the base module cannot be read: the name, version and creation time stay as they are</translation>
    </message>
    <message>
        <source>模块自己的名称“%s”不能用作文件名：软件名称仍为“%s”</source>
        <translation>the module&apos;s own name &quot;%s&quot; cannot name a file: the name stays &quot;%s&quot;</translation>
    </message>
    <message>
        <source>模块自己的版本号“%s”未通过版本号检查：版本号仍为“%s”</source>
        <translation>the module&apos;s own version &quot;%s&quot; does not pass the version check: the version stays &quot;%s&quot;</translation>
    </message>
    <message>
        <source>关闭(&amp;C)</source>
        <translation>&amp;Close</translation>
    </message>
</context>
</TS>
