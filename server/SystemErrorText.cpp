#include "server/SystemErrorText.h"

#include <cerrno>

std::string SystemErrorText(int error) {
    switch (error) {
        case ENOENT:
            return "文件或文件夹不存在";
        case ENOTDIR:
            return "路径中有一部分不是文件夹";
        case EISDIR:
            return "这是一个文件夹，不是文件";
        case EACCES:
        case EPERM:
            return "没有权限";
        case EROFS:
            return "文件系统是只读的";
        case ENOSPC:
            return "磁盘已满";
        case EDQUOT:
            return "超出了磁盘配额";
        case EEXIST:
            return "文件已经存在";
        case ENAMETOOLONG:
            return "路径太长";
        case ELOOP:
            return "符号链接太多";
        case EMFILE:
        case ENFILE:
            return "打开的文件太多";
        case ENOMEM:
            return "内存不足";
        case EIO:
            return "读写设备出错";
        case EXDEV:
            return "不在同一个文件系统上";
        case EBUSY:
            return "文件正被占用";
        case EINTR:
            return "操作被信号中断";
        default:
            return "系统错误 " + std::to_string(error);
    }
}
