object MainForm: TForm
  object Install1: TInstall
    Information.ProductName = 'Quarry'
  end
  object Tools: TInstallGroup
    Container = Install1
    DialogOptions.AllowChangeDir = False
    DialogOptions.Description.Strings = (
      'The tools')
    DialogOptions.SmallIcon.Data = {
      00000100010010100000010020000400000016000000DEADBEEF}
  end
end
