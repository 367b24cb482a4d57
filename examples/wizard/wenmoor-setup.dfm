object MainForm: TForm
  Caption = 'Wizard Example setup'
  object Install1: TInstall
    DestDir = '\Wizard Example'
    DestDirType = psProgramFiles
    Information.CompanyName = 'Example Company'
    Information.ProductName = 'Wizard Example'
    Information.Version = '1.0'
    PresetupFiles.Strings = (
      '<prog>\wenmoor-setup.dfm')
  end
  object BeforeInstall: TDialogManager
    Container = Install1
    ManagerType = dmBeforeInstall
  end
  object WelcomeDlg: TWelcomeDlg
    Container = Install1
    DialogManager = BeforeInstall
    Order = 5
  end
  object LicenseDlg: TLicenseDlg
    Container = Install1
    DialogManager = BeforeInstall
    Order = 20
    LicenseAgreement.Strings = (
      'Use it as you like.')
  end
  object DestinationDlg: TDestinationDlg
    Container = Install1
    DialogManager = BeforeInstall
    Order = 45
  end
  object AppDir: TInstallDirectory
    Container = Install1
    DestDirType = psContainerDestDir
    ArchiveFileType = psContainerArchiveFile
  end
  object IFreadme: TInstallFile
    Container = AppDir
    FileName = 'readme.txt'
    DestName = 'readme.txt'
    IncludeFromDir = '<payload>'
    DestDirType = psContainerDestDir
    ArchiveFileType = psContainerArchiveFile
    UniqueID = 1
  end
  object IFtool: TInstallFile
    Container = AppDir
    FileName = 'tool.txt'
    DestName = 'tool.txt'
    IncludeFromDir = '<payload>'
    DestDirType = psContainerDestDir
    ArchiveFileType = psContainerArchiveFile
    UniqueID = 2
  end
  object UninstallDir: TInstallDirectory
    Container = Install1
    DestDirType = psContainerDestDir
    DestDir = '\Uninstall'
    ArchiveFileType = psContainerArchiveFile
  end
  object Uninstaller: TUninstallEXE
    Container = UninstallDir
    FileName = 'uninstall.exe'
    DestName = 'uninstall.exe'
    IncludeFromDir = '<framework>'
    DestDirType = psContainerDestDir
    ArchiveFileType = psContainerArchiveFile
  end
end
